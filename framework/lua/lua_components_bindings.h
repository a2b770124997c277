#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible Lua-driven components and LuaHelper's attach operations.
void RegisterLuaComponentsBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
