// How long the current frame has run and whether the run was asked to stop, for whoever watches the
// frame from outside it (the script watchdog). The player drives it; nothing here knows about scripts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine {

class FrameWatch {
 public:
  // Any thread, signal handlers included: asks the run to end, with the signal that asked.
  void RequestStop(int signal) noexcept { stopSignal_.store(signal == 0 ? -1 : signal); }
  bool StopRequested() const noexcept { return stopSignal_.load() != 0; }
  // The signal of the stop request (-1 when it came from no signal), 0 without one.
  int StopSignal() const noexcept { return stopSignal_.load(); }

  // Real seconds one frame may run before the scripts are stopped; 0 turns the limit off.
  void SetTimeout(double seconds) { timeoutSeconds_.store(seconds > 0 ? seconds : 0); }
  double Timeout() const { return timeoutSeconds_.load(); }

  // Main thread, around each frame.
  void BeginFrame(std::int64_t frame) {
    frameStartNanos_.store(NowNanos());
    frame_.store(frame);
  }
  void EndFrame() { frame_.store(0); }

  // Whether the frame under way has run past the limit; its number when it has.
  bool Overdue(std::int64_t& frame) const {
    const double timeout = timeoutSeconds_.load();
    const std::int64_t current = frame_.load();
    if (timeout <= 0 || current == 0) return false;
    const double ran = static_cast<double>(NowNanos() - frameStartNanos_.load()) * 1e-9;
    if (ran <= timeout) return false;
    frame = current;
    return true;
  }
  // Set by whoever stopped a frame for running too long.
  void MarkTimedOut(std::int64_t frame) { timedOutFrame_.store(frame); }
  std::int64_t TimedOutFrame() const { return timedOutFrame_.load(); }

 private:
  static std::int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  std::atomic<int> stopSignal_{0};
  std::atomic<double> timeoutSeconds_{0};
  std::atomic<std::int64_t> frame_{0};  // 0 between frames
  std::atomic<std::int64_t> frameStartNanos_{0};
  std::atomic<std::int64_t> timedOutFrame_{0};
};

}  // namespace engine
