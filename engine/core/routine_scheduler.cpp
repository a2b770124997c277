/*
 * Keeps every started coroutine in a slot table and drives it from two wait queues. Start takes
 * over the coroutine frame and runs its first step through Resume; an awaitable writes what it
 * waits for into the slot's entry, and once control is back Resume either finishes the slot or
 * queues it. ResumeFrameWaits tests each queued wait, while ResumeEndOfFrame resumes without a
 * test. Slots are reused, so handles and queue entries carry a generation and simply go stale when
 * their routine ends.
 */
#include "engine/core/routine_scheduler.h"

#include "engine/core/component.h"
#include "engine/core/console.h"
#include "engine/core/frame_time.h"

namespace engine {

namespace detail {
void SuspendRoutine(Routine::promise_type& p, WaitKind kind, double seconds, std::function<bool()> predicate,
                    AsyncOperationPtr op) {
  RoutineScheduler* s = p.scheduler;
  if (!s) return;
  RoutineScheduler::Entry& e = s->entries_[p.slot];
  e.wait = kind;
  // Ready refuses any frame up to this one: a wait recorded in frame 10 is first tested in frame
  // 11, even WaitSeconds with 0.
  e.suspendFrame = s->time_.Frame();
  switch (kind) {
    case WaitKind::kSeconds:
      // An absolute deadline: at time 2.0 a wait of 0.5 is due at 2.5.
      e.until = s->time_.Now() + seconds;
      break;
    case WaitKind::kRealSeconds:
      e.until = s->time_.RealSinceStart() + seconds;
      break;
    case WaitKind::kPredicate:
      e.predicate = std::move(predicate);
      break;
    case WaitKind::kAsync:
      e.operation = std::move(op);
      break;
    default:
      break;
  }
}

void SetCurrentRoutine(Routine::promise_type& p, Routine::Coro c) {
  if (p.scheduler) p.scheduler->entries_[p.slot].current = c;
}
}  // namespace detail

// A finished nested routine transfers straight to the one awaiting it, within the same resume
// call, so no frame is lost. The outermost routine has no continuation and returns control to
// Resume, still suspended so that its result can be read.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    detail::SetCurrentRoutine(p, p.continuation);
    return p.continuation;
  }
  return std::noop_coroutine();
}

// The nested routine shares its parent's slot and becomes the slot's current coroutine, so a later
// wait inside it resumes the innermost step. Returning its handle starts it at once.
std::coroutine_handle<> Routine::await_suspend(Coro awaiting) {
  promise_type& child = coro_.promise();
  promise_type& parent = awaiting.promise();
  child.scheduler = parent.scheduler;
  child.slot = parent.slot;
  child.continuation = awaiting;
  detail::SetCurrentRoutine(parent, coro_);
  return coro_;
}

void Routine::await_resume() {
  if (coro_ && coro_.promise().exception) std::rethrow_exception(coro_.promise().exception);
}

RoutineScheduler::RoutineScheduler(const Time& time, Console& console) : time_(time), console_(console) {}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

// Ownership of the frame moves from the Routine to the slot. An empty routine yields a default
// handle, whose generation 0 is invalid.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  Routine::Coro coro = routine.Release();
  if (!coro) return {};
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e.top = e.current = coro;
  e.owner = owner;
  e.live = true;
  e.stopRequested = false;
  e.wait = WaitKind::kNone;
  coro.promise().scheduler = this;
  coro.promise().slot = slot;
  if (owner) ++owner->routineCount_;
  ++running_;
  // Taken before the first step: a routine that ends within it raises the generation, and the
  // returned handle then correctly reads as not running.
  RoutineHandle handle{slot, e.generation};
  Resume(slot);
  return handle;
}

void RoutineScheduler::Resume(std::uint32_t slot) {
  // entries_ may grow while the routine runs (it can start others): index, never hold references.
  entries_[slot].running = true;
  // Cleared so that Enqueue can tell whether an awaitable recorded a wait during this step.
  entries_[slot].wait = WaitKind::kNone;
  Routine::Coro current = entries_[slot].current;
  current.resume();
  Entry& e = entries_[slot];
  e.running = false;
  if (e.top.done()) {
    if (auto ex = e.top.promise().exception) {
      console_.ReportException(ex, e.owner ? "routine of " + e.owner->DebugName() : std::string("routine"));
    }
    Finish(slot);
    return;
  }
  // A routine stopped during its own step could not be destroyed while executing; it is suspended
  // now.
  if (e.stopRequested) {
    Finish(slot);
    return;
  }
  Enqueue(slot);
}

void RoutineScheduler::Enqueue(std::uint32_t slot) {
  Entry& e = entries_[slot];
  if (e.wait == WaitKind::kNone) {
    // Suspended by an awaitable of another kind: treat it as a one-frame wait.
    e.wait = WaitKind::kNextFrame;
    e.suspendFrame = time_.Frame();
  }
  Ref r{slot, e.generation};
  if (e.wait == WaitKind::kEndOfFrame) {
    endWaits_.push_back(r);
  } else {
    frameWaits_.push_back(r);
  }
}

void RoutineScheduler::Finish(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Routine::Coro top = e.top;
  Component* owner = e.owner;
  e.live = false;
  // Outdates every handle and queued Ref to this slot. On wrap-around 0 is skipped, since it marks
  // an invalid handle.
  if (++e.generation == 0) e.generation = 1;
  e.top = e.current = {};
  e.owner = nullptr;
  e.stopRequested = false;
  e.wait = WaitKind::kNone;
  // Kept in a local so that whatever the predicate captured is destroyed at return, after the
  // slot's bookkeeping is complete.
  std::function<bool()> predicate = std::move(e.predicate);
  e.predicate = nullptr;
  e.operation.reset();
  free_.push_back(slot);
  --running_;
  if (owner) --owner->routineCount_;
  // Last: destructors of the routine's locals may start or stop routines.
  top.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!handle.IsValid() || handle.slot >= entries_.size()) return;
  Entry& e = entries_[handle.slot];
  if (!e.live || e.generation != handle.generation) return;
  if (e.running) {
    e.stopRequested = true;
    return;
  }
  Finish(handle.slot);
}

void RoutineScheduler::StopOwner(const Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].live && entries_[i].owner == owner) Stop({i, entries_[i].generation});
  }
}

void RoutineScheduler::StopAll() {
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].live) Stop({i, entries_[i].generation});
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle.IsValid() || handle.slot >= entries_.size()) return false;
  const Entry& e = entries_[handle.slot];
  return e.live && e.generation == handle.generation;
}

bool RoutineScheduler::Ready(const Entry& e) const {
  if (time_.Frame() <= e.suspendFrame) return false;
  switch (e.wait) {
    case WaitKind::kSeconds:
      return time_.Now() + Time::kDueSlack >= e.until;
    case WaitKind::kRealSeconds:
      return time_.RealSinceStart() + Time::kDueSlack >= e.until;
    case WaitKind::kPredicate:
      return !e.predicate || e.predicate();
    case WaitKind::kAsync:
      return !e.operation || e.operation->IsDone();
    default:
      return true;
  }
}

void RoutineScheduler::ResumeFrameWaits() {
  // Waits queued during this pass go into the emptied list and are looked at in the next one.
  frameScratch_.swap(frameWaits_);
  for (std::size_t i = 0; i < frameScratch_.size(); ++i) {
    Ref r = frameScratch_[i];
    if (r.slot >= entries_.size()) continue;
    Entry& e = entries_[r.slot];
    // Stopping a routine leaves its Ref in the queue; it is dropped here.
    if (!e.live || e.generation != r.generation) continue;
    bool ready;
    try {
      ready = Ready(e);
    } catch (...) {
      const Entry& f = entries_[r.slot];
      console_.ReportException(std::current_exception(),
                               f.owner ? "wait condition of a routine of " + f.owner->DebugName()
                                       : std::string("wait condition of a routine"));
      Finish(r.slot);
      continue;
    }
    if (!ready) {
      frameWaits_.push_back(r);
      continue;
    }
    Resume(r.slot);
  }
  frameScratch_.clear();
}

void RoutineScheduler::ResumeEndOfFrame() {
  endScratch_.swap(endWaits_);
  for (std::size_t i = 0; i < endScratch_.size(); ++i) {
    Ref r = endScratch_[i];
    if (r.slot >= entries_.size()) continue;
    Entry& e = entries_[r.slot];
    // No Ready test is needed: a routine that waits for the end of frame again lands in endWaits_,
    // not in the list being walked.
    if (!e.live || e.generation != r.generation) continue;
    Resume(r.slot);
  }
  endScratch_.clear();
}

}  // namespace engine
