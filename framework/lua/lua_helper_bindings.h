#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The helper operations beside the attach operations on "CorvaneFramework.LuaHelper", and TextLocation.
void RegisterLuaHelperBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
