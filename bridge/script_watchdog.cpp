#include "bridge/script_watchdog.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include <lua.hpp>
#include "engine/core/frame_watch.h"

namespace bridge {
namespace {

// The watch the hook reads; the hook gets nothing but the state.
std::atomic<engine::FrameWatch*> g_watch{nullptr};

constexpr int kHookCount = 1000;

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Raises the error in the running script. Nothing with a destructor may be alive when lua_error jumps.
void RaiseHere(lua_State* L, const char* message) {
  luaL_where(L, 0);
  lua_pushstring(L, message);
  lua_concat(L, 2);
  lua_error(L);
}

void Hook(lua_State* L, lua_Debug*) {
  engine::FrameWatch* watch = g_watch.load();
  char message[128];
  message[0] = '\0';
  if (watch != nullptr && watch->StopRequested()) {
    std::snprintf(message, sizeof message, "run stopped by signal %d", watch->StopSignal());
  } else if (std::int64_t frame = 0; watch != nullptr && watch->Overdue(frame)) {
    watch->MarkTimedOut(frame);
    std::snprintf(message, sizeof message, "frame %lld ran longer than %g s", static_cast<long long>(frame),
                  watch->Timeout());
  }
  if (message[0] == '\0') {
    // Nothing to stop any more: back to running without a hook.
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  // The hook stays set: a script that catches the error meets it again a few instructions later.
  RaiseHere(L, message);
}

}  // namespace

std::string ScriptWatchdog::FrameTooLongMessage(long long frame, double seconds) {
  return "frame " + std::to_string(frame) + " ran longer than " + FormatSeconds(seconds) + " s";
}

ScriptWatchdog::ScriptWatchdog(lua_State* L, engine::FrameWatch& watch, Options options)
    : L_(L), watch_(watch), options_(std::move(options)) {
  if (L_ == nullptr) throw std::invalid_argument("ScriptWatchdog failed: no Lua state");
  if (!options_.hardStop) {
    options_.hardStop = [](const std::string& reason, int exitCode) {
      std::fprintf(stderr, "%s\n", reason.c_str());
      std::fflush(stderr);
      _exit(exitCode);
    };
  }
  g_watch.store(&watch_);
  thread_ = std::thread([this] { Watch(); });
}

ScriptWatchdog::~ScriptWatchdog() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  engine::FrameWatch* expected = &watch_;
  g_watch.compare_exchange_strong(expected, nullptr);
  lua_sethook(L_, nullptr, 0, 0);
}

void ScriptWatchdog::Watch() {
  using Clock = std::chrono::steady_clock;
  bool armed = false;
  Clock::time_point armedAt{};
  std::unique_lock guard(lock_);
  while (!wake_.wait_for(guard, options_.poll, [this] { return stop_; })) {
    std::int64_t frame = 0;
    const bool stopping = watch_.StopRequested();
    const bool overdue = !stopping && watch_.Overdue(frame);
    if (!stopping && !overdue) {
      armed = false;
      continue;
    }
    if (!armed) {
      // lua_sethook may be called from outside the running thread; the VM sees it at its next
      // instruction in the interpreter.
      lua_sethook(L_, &Hook, LUA_MASKCOUNT, kHookCount);
      armed = true;
      armedAt = Clock::now();
      continue;
    }
    if (Clock::now() - armedAt < options_.grace) continue;
    // Still running: a script loop the JIT compiled whole never meets the hook, and native work has none.
    if (stopping) {
      const int sig = watch_.StopSignal();
      options_.hardStop("run stopped by signal " + std::to_string(sig) +
                            ": the running code did not stop (a loop in compiled code, or native work), ending the run",
                        sig > 0 ? 128 + sig : 1);
    } else {
      watch_.MarkTimedOut(frame);
      options_.hardStop(FrameTooLongMessage(frame, watch_.Timeout()) +
                            ": the running code did not stop (a loop in compiled code, or native work), ending the run",
                        70);
    }
    armed = false;  // a hardStop that returned (tests) gets a fresh round
  }
}

}  // namespace bridge
