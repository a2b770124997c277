#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the Lua host: the Lua manager and Util.
void RegisterLuaBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
