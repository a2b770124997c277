#pragma once

// Bridge internals: the alive token behind every reference, and the helpers the sources share.

#include <lua.hpp>
#include <string>

namespace bridge {
class LuaState;
namespace detail {

struct StateCore {
  lua_State* L = nullptr;
  LuaState* owner = nullptr;
  bool alive = false;
};

// Message handler for protected calls: the error as text followed by "\nstack traceback:...".
int TracebackHandler(lua_State* L);
// Runs the function (and its arguments) on top of the stack under TracebackHandler; throws LuaError
// with the stack restored to below the function.
void ProtectedCall(lua_State* L, int nargs, int nresults);
// The text of a Lua error value (strings as they are, others by __tostring or by their type).
std::string ErrorText(lua_State* L, int index);

}  // namespace detail
}  // namespace bridge
