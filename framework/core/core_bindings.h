#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the application core: the managers' base, background tasks, the timer manager
// and Delay.
void RegisterCoreBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
