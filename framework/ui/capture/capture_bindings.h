// The screenshot component's script surface.
#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {
void RegisterCaptureBindings(bridge::Binder& binder);
}
