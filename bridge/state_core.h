#pragma once

// Bridge internals: the alive token behind every reference, and the helpers the sources share.

#include <lua.hpp>
#include <memory>
#include <string>

namespace bridge {
class LuaState;
namespace detail {

struct StateCore : std::enable_shared_from_this<StateCore> {
  lua_State* L = nullptr;
  LuaState* owner = nullptr;  // null once the LuaState object is gone
  bool alive = false;         // false from the moment a close is asked for
  int running = 0;            // C++ calls into Lua in progress
  bool closePending = false;
};

// The core of a raw state (null for a foreign one).
StateCore* CoreOf(lua_State* L);
void RegisterCore(lua_State* L, StateCore* core);
// Closes now; references read as dead from here on.
void CloseNow(StateCore& core);

// Held by every C++ entry into Lua code. A close asked for while Lua runs (by C++ code a script called)
// waits until the outermost entry has returned, instead of freeing the state under the running code.
class RunningScope {
 public:
  explicit RunningScope(lua_State* L);
  ~RunningScope();
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  std::shared_ptr<StateCore> core_;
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
