// Runs the frame routines of one Engine. Owned by the Loop; components use Component::StartRoutine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Component;
class Console;
class Time;

class RoutineScheduler {
 public:
  RoutineScheduler(const Time& time, Console& console);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step at once. `owner` may be null for routines owned by the engine itself.
  RoutineHandle Start(Component* owner, Routine routine);
  // Ends the routine (its frame is destroyed; when it is the one running, right after it suspends).
  void Stop(RoutineHandle handle);
  void StopOwner(const Component* owner);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const { return running_; }

  // Loop phases: everything but end-of-frame waits, then end-of-frame waits.
  void ResumeFrameWaits();
  void ResumeEndOfFrame();

 private:
  friend void detail::SuspendRoutine(Routine::promise_type&, WaitKind, double, std::function<bool()>,
                                     AsyncOperationPtr);
  friend class Routine;
  friend void detail::SetCurrentRoutine(Routine::promise_type&, Routine::Coro);

  struct Entry {
    Routine::Coro top;
    Routine::Coro current;  // innermost nested routine, the one to resume
    Component* owner = nullptr;
    std::uint32_t generation = 1;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
    WaitKind wait = WaitKind::kNone;
    std::uint64_t suspendFrame = 0;
    double until = 0;
    std::function<bool()> predicate;
    AsyncOperationPtr operation;
  };
  struct Ref {
    std::uint32_t slot;
    std::uint32_t generation;
  };

  void Resume(std::uint32_t slot);
  void Finish(std::uint32_t slot);
  void Enqueue(std::uint32_t slot);
  bool Ready(const Entry& e) const;

  const Time& time_;
  Console& console_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::vector<Ref> frameWaits_, frameScratch_;
  std::vector<Ref> endWaits_, endScratch_;
  std::size_t running_ = 0;
};

}  // namespace engine
