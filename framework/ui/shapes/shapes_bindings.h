// The script surface of the drawn polygon and the skewed image.
#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {
void RegisterShapeBindings(bridge::Binder& binder);
}
