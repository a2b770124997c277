#include "framework/core/timer_task.h"

#include <exception>
#include <utility>

#include "framework/log/log.h"

namespace CorvaneFramework {

TimerTask::TimerTask(Action task, float countTime) : TimerTask(std::move(task), countTime, false) {}

TimerTask::TimerTask(Action task, float countTime, bool repeat)
    : countTime(countTime), task(std::move(task)), cd(countTime), repeat(repeat) {}

void TimerTask::Tick(float dt) {
  if (done_) return;
  cd -= dt;
  if (cd > 0) return;
  // The manager defers removals made during its walk, so the action outlives its own call.
  if (task) {
    try {
      task();
    } catch (const std::exception& e) {
      Log::error("execute task error", e);
    } catch (...) {
      Log::error("execute task error", "unknown exception");
    }
  }
  // The overshoot is not carried over: a repeating task waits its whole period again.
  if (repeat) {
    cd = countTime;
  } else {
    done_ = true;
  }
}

}  // namespace CorvaneFramework
