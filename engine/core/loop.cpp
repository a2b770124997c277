/*
 * Drives the engine one frame at a time: Step advances the clocks first, then runs hooks, due
 * calls, component callbacks and routines against them. Components sit in a vector whose destroyed
 * entries turn null, so indices held by a running walk stay valid until Compact closes the gaps.
 * Hooks work alike: removal marks them, and the list shrinks once no hook is running.
 */
#include "engine/core/loop.h"

#include <algorithm>

#include "engine/core/component_lifecycle.h"
#include "engine/core/engine.h"

namespace engine {

// The console and the clocks are fetched here, so the engine must have both ready before it
// constructs its loop.
Loop::Loop(Engine& engine)
    : engine_(engine), calls_(engine.GetConsole()), routines_(engine.GetTime(), engine.GetConsole()) {}

Loop::~Loop() = default;

float Loop::FixedDelta() const {
  return engine_.GetTime().FixedDelta();
}
void Loop::SetFixedDelta(float seconds) {
  engine_.GetTime().SetFixedDelta(seconds);
}

HookId Loop::AddHook(FramePhase phase, std::function<void()> fn, int order, std::string name) {
  auto& list = hooks_[static_cast<int>(phase)];
  auto hook =
      std::make_shared<Hook>(Hook{nextHookId_++, phase, order, std::move(name), std::move(fn), false});
  // upper_bound places the hook behind those of equal order, which keeps registration order:
  // adding order 0 to a list of 0, 0, 5 inserts at index 2.
  auto at =
      std::upper_bound(list.begin(), list.end(), order, [](int o, const auto& h) { return o < h->order; });
  list.insert(at, hook);
  return hook->id;
}

void Loop::RemoveHook(HookId id) {
  for (auto& list : hooks_) {
    for (auto& h : list) {
      // While hooks run, the mark alone stops later calls. Erasing now would shift the list under
      // the index in RunHooks and make it skip a hook.
      if (h->id == id) h->removed = true;
    }
    if (hookDepth_ == 0) std::erase_if(list, [](const auto& h) { return h->removed; });
  }
}

void Loop::RunHooks(FramePhase phase) {
  auto& list = hooks_[static_cast<int>(phase)];
  if (list.empty()) return;
  ++hookDepth_;
  // Indexing (not iterators) and a held reference keep this walk valid when a hook adds or removes hooks.
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::shared_ptr<Hook> h = list[i];
    if (h->removed || !h->fn) continue;
    try {
      h->fn();
    } catch (...) {
      engine_.GetConsole().ReportException(
          std::current_exception(), "frame hook " + (h->name.empty() ? std::to_string(h->id) : h->name));
    }
  }
  if (--hookDepth_ == 0) std::erase_if(list, [](const auto& h) { return h->removed; });
}

void Loop::Register(Component* c) {
  // The component remembers its slot, so Unregister needs no search.
  c->loopIndex_ = components_.size();
  components_.push_back(c);
  ++componentCount_;
}

void Loop::Unregister(Component* c) {
  // The identity check makes a repeated call harmless: after the first one the index is the
  // largest size_t value and fails the bound, so the counts change once.
  if (c->loopIndex_ < components_.size() && components_[c->loopIndex_] == c) {
    components_[c->loopIndex_] = nullptr;
    ++holes_;
    --componentCount_;
  }
  c->loopIndex_ = static_cast<std::size_t>(-1);
}

void Loop::QueueStart(Component* c) {
  if (c->startQueued_) return;
  c->startQueued_ = true;
  // The queue holds ids rather than pointers, so a component destroyed before its start is looked
  // up as null and skipped.
  startQueue_.push_back(c->Id());
}

void Loop::Compact() {
  // Moving entries during a walk would make it miss components. Otherwise [A, null, C] becomes [A,
  // C], and the stored index of C drops from 2 to 1.
  if (holes_ == 0 || iterating_ > 0) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (Component* c = components_[i]) {
      c->loopIndex_ = out;
      components_[out++] = c;
    }
  }
  components_.resize(out);
  holes_ = 0;
}

template <class F>
void Loop::ForEachRunnable(F&& f, const char* hookName) {
  ++iterating_;
  // Components added meanwhile are not started yet, so the bound taken here loses nothing.
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    // These conditions are read at each component's turn, so one that an earlier callback
    // destroyed or disabled is passed over in the same walk.
    if (!c || !c->started_ || !c->enabledState_) continue;
    try {
      f(c);
    } catch (...) {
      ComponentLifecycle::Report(c, hookName, std::current_exception());
    }
  }
  --iterating_;
}

void Loop::RunStarts() {
  ++iterating_;
  // Components enabled during a start join this same pass.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    auto* c = static_cast<Component*>(Object::FindById(startQueue_[i]));
    if (!c) continue;
    // Cleared before the checks below, so a component skipped for being disabled can be queued
    // again later.
    c->startQueued_ = false;
    if (c->started_ || !c->enabledState_ || c->tornDown_) continue;
    c->started_ = true;
    ComponentLifecycle::CallStart(c);
  }
  startQueue_.clear();
  --iterating_;
}

void Loop::RunFixedSteps() {
  Time& time = engine_.GetTime();
  // The delta is already scaled and clamped, so a scale of 0 adds nothing and time stands still
  // for fixed steps too.
  fixedAccumulator_ += static_cast<double>(time.delta_);
  const double step = time.fixedDelta_;
  // A little slack so that steps of exactly the fixed delta are not lost to rounding.
  const double slack = step * 1e-6;
  // With a step of 0.02, a delta of 0.05 runs two steps and leaves 0.01 for the next frame.
  while (fixedAccumulator_ + slack >= step) {
    fixedAccumulator_ -= step;
    time.inFixedStep_ = true;
    time.fixedNow_ += step;
    ForEachRunnable([](Component* c) { ComponentLifecycle::CallFixedUpdate(c); }, "OnFixedUpdate");
    RunHooks(FramePhase::kFixedStep);
    time.inFixedStep_ = false;
  }
  // The slack can let the last step take slightly more than was there; the tiny debt is dropped
  // rather than carried over.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Loop::Step(float dt) {
  if (inFrame_) {
    engine_.GetConsole().Error("Step failed: a frame is already running");
    return;
  }
  inFrame_ = true;
  Compact();
  Time& time = engine_.GetTime();
  // A negative or NaN dt fails the comparison and counts as 0, so the frame still runs but no
  // clock moves.
  const float unscaled = dt > 0 ? dt : 0.0f;
  const double clamped = std::min(unscaled, time.maxDelta_);
  ++time.frame_;
  time.unscaledDelta_ = unscaled;
  time.delta_ = static_cast<float>(clamped * time.scale_);
  time.now_ += clamped * static_cast<double>(time.scale_);
  // The real clock takes the unclamped delta. With dt 1, a maximum of 1/3 and scale 2, scaled time
  // moves by about 0.67 and real time by 1.
  time.realSinceStart_ += unscaled;

  RunHooks(FramePhase::kFrameStart);
  engine_.GetScenes().RunPendingLoad();
  calls_.RunDue(time.now_);
  RunFixedSteps();
  // Must come before the updates, which skip components not yet started. Fixed steps have already
  // run, so a component started here gets its first fixed update in a later frame.
  RunStarts();
  ForEachRunnable([](Component* c) { ComponentLifecycle::CallUpdate(c); }, "OnUpdate");
  RunHooks(FramePhase::kAfterUpdate);
  routines_.ResumeFrameWaits();
  RunHooks(FramePhase::kTweens);
  ForEachRunnable([](Component* c) { ComponentLifecycle::CallLateUpdate(c); }, "OnLateUpdate");
  RunHooks(FramePhase::kLayout);
  RunHooks(FramePhase::kRender);
  routines_.ResumeEndOfFrame();
  RunHooks(FramePhase::kEndOfFrame);
  engine_.RunDestructions();
  RunHooks(FramePhase::kFrameEnd);
  if (engine_.GetSettings().IsDirty()) engine_.GetSettings().Save();
  Compact();
  inFrame_ = false;
}

}  // namespace engine
