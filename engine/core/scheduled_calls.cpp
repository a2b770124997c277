/*
 * Keeps a flat list of timed calls and runs the due ones when RunDue is given the current time.
 * RunDue first collects the due ids, then looks each one up again, because a call may add or
 * cancel entries meanwhile. An entry added during a run waits for the next one, even with zero
 * delay. Cancelling during a run just flags the entry; the sweep at the end removes it.
 */
#include "engine/core/scheduled_calls.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/console.h"
#include "engine/core/frame_time.h"

namespace engine {

CallId ScheduledCalls::Add(Component* owner, double now, float delaySeconds, float intervalSeconds,
                           std::function<void()> fn) {
  if (!fn) return 0;
  CallId id = nextId_++;
  // A negative delay counts as zero: now 10 with delay -2 is due at 10.
  calls_.push_back({id, owner, now + std::max(0.0f, delaySeconds), intervalSeconds, std::move(fn), false});
  return id;
}

void ScheduledCalls::Cancel(CallId id) {
  for (auto& c : calls_) {
    if (c.id == id) c.cancelled = true;
  }
  if (!running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void ScheduledCalls::CancelOwner(const Component* owner) {
  // Null marks engine-owned calls, so it must not cancel them all as a group.
  if (!owner) return;
  bool any = false;
  for (auto& c : calls_) {
    if (c.owner == owner) {
      c.cancelled = true;
      any = true;
    }
  }
  if (any && !running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

bool ScheduledCalls::IsPending(CallId id) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [id](const Call& c) { return c.id == id && !c.cancelled; });
}

std::size_t ScheduledCalls::PendingCount() const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

void ScheduledCalls::RunDue(double now) {
  if (running_ || calls_.empty()) return;
  running_ = true;
  dueScratch_.clear();
  for (auto& c : calls_) {
    if (!c.cancelled && c.due <= now + Time::kDueSlack) dueScratch_.emplace_back(c.due, c.id);
  }
  // Ids grow with scheduling order, so (due, id) orders ties as they were scheduled.
  std::sort(dueScratch_.begin(), dueScratch_.end());
  auto find = [this](CallId id) -> Call* {
    for (auto& c : calls_) {
      if (c.id == id) return &c;
    }
    return nullptr;
  };
  for (auto [due, id] : dueScratch_) {
    (void)due;
    Call* call = find(id);
    if (!call || call->cancelled) continue;
    // Moved out: the call may schedule others, which can move the list.
    std::function<void()> fn = std::move(call->fn);
    Component* owner = call->owner;
    bool repeating = call->interval >= 0;
    // Flagged before it runs, so IsPending is already false inside the call itself.
    if (!repeating) call->cancelled = true;
    try {
      fn();
    } catch (...) {
      console_.ReportException(std::current_exception(), owner ? "scheduled call of " + owner->DebugName()
                                                               : std::string("scheduled call"));
    }
    if (repeating) {
      // Looked up afresh, since fn may have grown the list and moved its entries. A call that
      // cancelled itself does not get its function back.
      call = find(id);
      if (call && !call->cancelled) {
        call->fn = std::move(fn);
        call->due += call->interval;
        // Missed repeats are dropped: due 1.0, interval 0.5 and now 3.2 give 1.5, already past, so
        // due becomes 3.2 and the call runs once in the next pass.
        if (call->due <= now) call->due = now + (call->interval > 0 ? 0.0 : 1e-9);
      }
    }
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
  running_ = false;
}

}  // namespace engine
