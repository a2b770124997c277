#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct lua_State;

namespace engine {
class FrameWatch;
}

namespace bridge {

// Stops scripts that will not stop by themselves: once the run is asked to stop (a signal) or the frame
// under way has run past its limit, a thread of its own sets a count hook on the state, and the hook
// raises a Lua error in whatever script is running ("frame <n> ran longer than <s> s", or "run stopped
// by signal <n>"), with the traceback the protected call adds. Until then no hook is set, so scripts run
// at full speed.
//
// LuaJIT does not call hooks inside compiled code, so a loop that the JIT compiled whole (`while true do
// end`) never sees the error; when the condition still holds `grace` after the hook was set, the run is
// ended from outside: `hardStop` gets the reason and the exit code (70 for a frame that ran too long,
// 128 + signal for a stop), and must not return.
class ScriptWatchdog {
 public:
  struct Options {
    std::chrono::milliseconds poll{20};
    std::chrono::milliseconds grace{2000};
    // Empty: the reason on stderr, then _exit.
    std::function<void(const std::string& reason, int exitCode)> hardStop;
  };

  // One watchdog per process at a time: the hook is the state's, and LuaJIT's hooks are global to it.
  ScriptWatchdog(lua_State* L, engine::FrameWatch& watch, Options options);
  ScriptWatchdog(lua_State* L, engine::FrameWatch& watch) : ScriptWatchdog(L, watch, Options{}) {}
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

  // The text of the error a frame that ran too long gets.
  static std::string FrameTooLongMessage(long long frame, double seconds);

 private:
  void Watch();

  lua_State* L_;
  engine::FrameWatch& watch_;
  Options options_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace bridge
