// How the widgets of this room call and release their Lua functions.
#pragma once

#include "bridge/lua_function.h"

namespace CorvaneFramework::ui {

// Calls `func` with no arguments when it is set and its state alive. The call runs on a copy, so a
// function that replaces itself while running keeps running and the replacement is kept.
inline void CallIfSet(const bridge::LuaFunction& func) {
  if (!func.IsAlive()) return;
  const bridge::LuaFunction keep = func;
  keep.Call();
}

// Releases the reference (a state already closed is not an error at destruction).
void Release(bridge::LuaFunction& func) noexcept;

}  // namespace CorvaneFramework::ui
