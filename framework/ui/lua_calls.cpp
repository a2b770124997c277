/*
 * Disposes a Lua function reference, logging a std::exception because nothing may leave a noexcept
 * function.
 */
#include "framework/ui/lua_calls.h"

#include <exception>

#include "framework/log/log.h"

namespace CorvaneFramework::ui {

void Release(bridge::LuaFunction& func) noexcept {
  try {
    func.Dispose();
  } catch (const std::exception& e) {
    Log::error("dispose lua function error", e);
  }
}

}  // namespace CorvaneFramework::ui
