#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace CorvaneFramework {

// The `Status` of a task that reports to a script (0 running, 1 done, -1 failed) and the per-frame pump
// that calls the script's function once every frame while the task runs and exactly once after it ended.
//
// The worker stores the final status last, after every other field, so whoever sees it also sees the
// final error and progress. While the pump runs, Get() returns the status the pump saw before its call,
// so of all the calls of one run only the last sees a status other than 0.
class TaskStatus {
 public:
  using Callback = std::function<void()>;

  // Main thread.
  int Get() const { return pumping_ ? shown_ : live_.load(std::memory_order_acquire); }
  // Any thread: the status as the worker last stored it.
  int Live() const { return live_.load(std::memory_order_acquire); }
  // Any thread.
  void Set(int status) { live_.store(status, std::memory_order_release); }

  // Main thread. Queues the pump on the main-thread queue; `owner` (the task holding this status) stays
  // alive while it runs. The callback belongs to the pump from now on and is released on the main thread
  // after its last call.
  void Pump(std::shared_ptr<void> owner, Callback callback);

 private:
  static void Step(TaskStatus* self, std::shared_ptr<void> owner, std::shared_ptr<Callback> callback);

  std::atomic<int> live_{0};
  // Main thread only.
  int shown_ = 0;
  bool pumping_ = false;
};

}  // namespace CorvaneFramework
