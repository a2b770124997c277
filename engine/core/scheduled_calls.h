// One-shot and repeating calls on scaled time. Owned by the Loop; run first in every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Console;

using CallId = std::uint64_t;  // 0 is never a scheduled call

class ScheduledCalls {
 public:
  explicit ScheduledCalls(Console& console) : console_(console) {}

  // `owner` may be null (engine-owned). intervalSeconds < 0 makes a one-shot call.
  CallId Add(Component* owner, double now, float delaySeconds, float intervalSeconds,
             std::function<void()> fn);
  void Cancel(CallId id);
  void CancelOwner(const Component* owner);
  bool IsPending(CallId id) const;
  std::size_t PendingCount() const;

  // Runs every call due at `now`, earliest first (ties in scheduling order). A repeating call runs at
  // most once per frame. An exception from a call is reported and the next call still runs.
  void RunDue(double now);

 private:
  struct Call {
    CallId id;
    Component* owner;
    double due;
    float interval;
    std::function<void()> fn;
    bool cancelled;
  };
  Console& console_;
  std::vector<Call> calls_;
  std::vector<std::pair<double, CallId>> dueScratch_;
  CallId nextId_ = 1;
  bool running_ = false;
};

}  // namespace engine
