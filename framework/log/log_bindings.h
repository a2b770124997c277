#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the logger.
void RegisterLogBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
