#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The input helpers and frame animations under CorvaneFramework.*.
void RegisterUiWidgetBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
