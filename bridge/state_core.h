#pragma once

// Bridge internals: the alive token behind every reference, and the helpers the sources share.

#include <atomic>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/lua_reference.h"

namespace bridge {
class LuaState;
namespace detail {

// Main-thread only, like the state itself.
struct StateCore : std::enable_shared_from_this<StateCore> {
  lua_State* L = nullptr;
  LuaState* owner = nullptr;  // null once the LuaState object is gone
  bool alive = false;         // false from the moment a close is asked for; true implies L is set
  int running = 0;            // C++ calls into Lua in progress
  bool closePending = false;
  // The last owner let go while a call was still running; the outermost call frees the core.
  bool orphaned = false;
  // Registry slot of the traceback handler, made once per state so calls allocate nothing.
  int tracebackRef = LUA_NOREF;

  // The thread the state lives on. A reference whose last owner goes away on another thread (a task's
  // callback released by its worker) must not touch the state there: its slot is queued and released on
  // this thread by ReleaseQueued, which the looper runs every frame.
  const std::thread::id thread = std::this_thread::get_id();
  std::mutex queuedMutex;
  std::vector<int> queuedReleases;  // guarded by queuedMutex
  std::atomic<bool> hasQueued{false};
};

// Queues a registry slot for release on the state's thread (any thread may call it).
void QueueRelease(StateCore& core, int ref);
// Releases the queued slots (the state's thread only).
void ReleaseQueued(StateCore& core);

// A new core whose release waits for the calls still running on it (see RunningScope).
std::shared_ptr<StateCore> NewCore();
// The core of a raw state (null for a foreign one).
StateCore* CoreOf(lua_State* L);
// Records the core in the state's registry and stores the state's traceback handler.
void RegisterCore(lua_State* L, StateCore* core);
// Closes now; references read as dead from here on.
void CloseNow(StateCore& core);

// Held by every C++ entry into Lua code. A close asked for while Lua runs (by C++ code a script called)
// waits until the outermost entry has returned, instead of freeing the state under the running code; so
// does the core itself when its last owner (reference or state) goes during the call. Counting instead of
// holding a shared_ptr keeps the call path free of atomic reference counting.
class RunningScope {
 public:
  // Native code called from Lua that calls Lua again (a listener calling back into the method that raised
  // it) nests C frames on every round; past this depth the entry is refused with a Lua error instead of
  // running the C stack out, as LuaJIT does for its own C calls.
  static constexpr int kMaxDepth = 200;

  explicit RunningScope(StateCore* core) : core_(core) {
    if (core_) {
      if (core_->running >= kMaxDepth) [[unlikely]]
        ThrowTooDeep();
      ++core_->running;
    }
  }
  ~RunningScope() {
    if (core_ && --core_->running == 0 && (core_->closePending || core_->orphaned)) Finish(core_);
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  // The outermost call has returned: the close asked for meanwhile, then the release.
  static void Finish(StateCore* core);
  [[noreturn, gnu::cold]] static void ThrowTooDeep();
  StateCore* core_;
};

// Message handler for protected calls: the error as text followed by "\nstack traceback:...".
int TracebackHandler(lua_State* L);
// Pushes the state's traceback handler (a new closure only for a state without a core).
inline void PushTracebackHandler(lua_State* L, const StateCore* core) {
  if (core && core->tracebackRef != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, core->tracebackRef);
  } else {
    lua_pushcfunction(L, TracebackHandler);
  }
}
// Turns the error value on top into a LuaError (message and traceback apart), after setting the top to
// `restoreTop`.
[[noreturn]] void ThrowCallError(lua_State* L, int restoreTop);
// Runs the function (and its arguments) on top of the stack under TracebackHandler; throws LuaError
// with the stack restored to below the function.
void ProtectedCall(lua_State* L, int nargs, int nresults);
// The text of a Lua error value (strings as they are, others by __tostring or by their type).
std::string ErrorText(lua_State* L, int index);

}  // namespace detail

inline detail::StateCore* LuaReference::LiveCore() const {
  detail::StateCore* core = core_.get();
  // Registry slots are positive; LUA_NOREF and LUA_REFNIL are the only negatives a reference holds.
  return ref_ >= 0 && core && core->alive ? core : nullptr;
}

}  // namespace bridge
