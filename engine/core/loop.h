// The frame loop. Step(dt) runs one frame, in this order:
//
//   kFrameStart hooks (input, host messages), a pending scene load
//   1. scheduled calls that are due
//   2. fixed steps: while the accumulator holds a fixed delta (default 0.02 s): component fixed updates,
//      then kFixedStep hooks (physics contacts)
//   3. start for components that have not started
//   4. update of all components, in component creation order, then kAfterUpdate hooks
//   5. routines waiting for the next frame, seconds, a predicate or an async operation
//   6. kTweens hooks
//   7. late update
//   8. kLayout hooks (UI layout and meshes), then kRender hooks (optional rendering)
//   9. end-of-frame routines, then kEndOfFrame hooks (visibility)
//  10. deferred destruction, then kFrameEnd hooks; dirty settings are saved
//
// Other engine rooms take part through hooks (ordered by `order`, then by registration). An exception
// escaping any hook, component callback or routine is reported on the console as an exception message
// and the loop goes on with the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scheduled_calls.h"

namespace engine {

class Component;
class Engine;

enum class FramePhase {
  kFrameStart,
  kFixedStep,
  kAfterUpdate,
  kTweens,
  kLayout,
  kRender,
  kEndOfFrame,
  kFrameEnd
};
constexpr int kFramePhaseCount = 8;

using HookId = std::uint64_t;

class Loop {
 public:
  explicit Loop(Engine& engine);
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // One frame of `dt` unscaled seconds.
  void Step(float dt);
  // True while inside Step.
  bool InFrame() const { return inFrame_; }

  HookId AddHook(FramePhase phase, std::function<void()> fn, int order = 0, std::string name = {});
  void RemoveHook(HookId id);

  float FixedDelta() const;
  void SetFixedDelta(float seconds);

  ScheduledCalls& Calls() { return calls_; }
  RoutineScheduler& Routines() { return routines_; }

  // Components created so far and not yet destroyed.
  std::size_t ComponentCount() const { return componentCount_; }

 private:
  friend class ComponentLifecycle;
  friend class Component;
  friend class Engine;

  struct Hook {
    HookId id;
    FramePhase phase;
    int order;
    std::string name;
    std::function<void()> fn;
    bool removed;
  };

  void RunHooks(FramePhase phase);
  void RunStarts();
  void RunFixedSteps();
  template <class F>
  void ForEachRunnable(F&& f, const char* hookName);
  void Register(Component* c);
  void Unregister(Component* c);
  void QueueStart(Component* c);
  void Compact();

  Engine& engine_;
  ScheduledCalls calls_;
  RoutineScheduler routines_;
  std::vector<Component*> components_;  // creation order; null where one was destroyed
  std::vector<ObjectId> startQueue_;
  std::vector<std::shared_ptr<Hook>> hooks_[kFramePhaseCount];
  int hookDepth_ = 0;
  HookId nextHookId_ = 1;
  std::size_t componentCount_ = 0;
  std::size_t holes_ = 0;
  double fixedAccumulator_ = 0;
  int iterating_ = 0;
  bool inFrame_ = false;
};

}  // namespace engine
