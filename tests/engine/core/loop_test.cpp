/*
 * Checks how one call to Step divides a frame: the order of the phases, the hooks attached to
 * them, the number of fixed steps and the values of the clock. Components and hooks append to a
 * shared log or count their calls, and the tests compare the result after stepping with a chosen
 * delta. Other tests throw from hooks or call Step from within a frame, to show that an error is
 * reported and the frame goes on.
 */
#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class LoopTest : public EngineTest {};

// Runs until its owner ends it. It logs only after a wait, so the step that runs when it is
// started leaves no entry.
Routine LogEachFrame(std::vector<std::string>* log, std::string what, bool endOfFrame) {
  while (true) {
    if (endOfFrame) {
      co_await EndOfFrame{};
    } else {
      co_await NextFrame{};
    }
    log->push_back(what);
  }
}

class PhaseProbe : public Recorder {
 public:
  using Recorder::Recorder;

 protected:
  void OnStart() override {
    Recorder::OnStart();
    StartRoutine(LogEachFrame(log_, "routine.next", false));
    StartRoutine(LogEachFrame(log_, "routine.end", true));
    // With a zero interval the call comes once in the frame that is checked, ahead of the fixed
    // step.
    ScheduleRepeating(0, 0.0f, [this] { log_->push_back("scheduled"); });
  }

 public:
  // Set by the test after AddComponent and before the first Step, since OnStart passes this
  // pointer on to the routines.
  std::vector<std::string>* log_ = nullptr;
};

TEST_F(LoopTest, PhasesRunInTheDocumentedOrder) {
  Loop& loop = engine_->GetLoop();
  const char* names[] = {"hook.frame-start", "hook.fixed",  "hook.after-update", "hook.tweens",
                         "hook.layout",      "hook.render", "hook.end-of-frame", "hook.frame-end"};
  FramePhase phases[] = {FramePhase::kFrameStart, FramePhase::kFixedStep, FramePhase::kAfterUpdate,
                         FramePhase::kTweens,     FramePhase::kLayout,    FramePhase::kRender,
                         FramePhase::kEndOfFrame, FramePhase::kFrameEnd};
  for (int i = 0; i < kFramePhaseCount; ++i) {
    loop.AddHook(phases[i], [this, n = names[i]] { log.push_back(n); });
  }
  SceneObject* obj = SceneObject::Create("a");
  auto* p = obj->AddComponent<PhaseProbe>(&log, "a");
  p->log_ = &log;
  Step(1);  // starts the probe, which starts its routines and its repeating call
  log.clear();
  // Asked for before the frame, so that the closing hooks of the object appear in the same log as
  // the phases.
  Object::Destroy(obj);
  Step(1);
  // The loop's own work comes before the hooks of the fixed, update and end-of-frame phases, as
  // a.OnFixedUpdate before hook.fixed shows. At the frame start it is the other way round: the
  // hook precedes the scheduled call. Destruction falls between the last two hooks.
  EXPECT_THAT(log, ElementsAre("hook.frame-start", "scheduled", "a.OnFixedUpdate", "hook.fixed", "a.OnUpdate",
                               "hook.after-update", "routine.next", "hook.tweens", "a.OnLateUpdate",
                               "hook.layout", "hook.render", "routine.end", "hook.end-of-frame",
                               "a.OnDisable", "a.OnDestroy", "hook.frame-end"));
}

TEST_F(LoopTest, HooksRunByOrderThenRegistrationAndCanBeRemovedWhileRunning) {
  Loop& loop = engine_->GetLoop();
  // Captured by reference below, because the id is known only after the hook that uses it has been
  // added.
  HookId second = 0;
  loop.AddHook(
      FramePhase::kTweens, [this] { log.push_back("late"); }, 10);
  loop.AddHook(FramePhase::kTweens, [&] {
    log.push_back("first");
    loop.RemoveHook(second);
  });
  second = loop.AddHook(FramePhase::kTweens, [this] { log.push_back("second"); });
  loop.AddHook(
      FramePhase::kTweens, [this] { log.push_back("early"); }, -5);
  Step(2);
  // The hook "second" does not run even in the first frame, as it is removed just before its turn.
  // The hook "first" was given no order and falls between -5 and 10.
  EXPECT_THAT(log, ElementsAre("early", "first", "late", "early", "first", "late"));
}

class Thrower : public Component {
 public:
  explicit Thrower(int* counter) : counter_(counter) {}

 protected:
  void OnUpdate() override {
    // Counted before the throw, so that failed updates show up in the counter.
    ++*counter_;
    throw std::runtime_error("update broke");
  }

 private:
  int* counter_;
};

TEST_F(LoopTest, ThrowingUpdateIsReportedOncePerFrameAndTheNextComponentRuns) {
  int thrown = 0;
  SceneObject* obj = SceneObject::Create("a");
  obj->AddComponent<Thrower>(&thrown);
  obj->AddComponent<Recorder>(&log, "next");
  Step(3, 0.01f);
  EXPECT_EQ(thrown, 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "next.OnUpdate"), 3);
  EXPECT_THAT(Texts(MessageType::kException), ElementsAre("update broke", "update broke", "update broke"));
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().stackTrace.find("OnUpdate"), std::string::npos);
}

TEST_F(LoopTest, ExceptionsFromOtherHooksAreReportedToo) {
  SceneObject* obj = SceneObject::Create("a");
  auto* r = obj->AddComponent<Recorder>(&log, "a");
  r->onStart = [](Recorder&) { throw std::runtime_error("start broke"); };
  r->onDestroy = [](Recorder&) { throw std::logic_error("destroy broke"); };
  // A thrown int carries no message, hence "unknown exception" in the expected texts.
  engine_->GetLoop().AddHook(FramePhase::kLayout, [] { throw 42; });
  Object::Destroy(obj);
  Step(1);
  EXPECT_THAT(Texts(MessageType::kException),
              ElementsAre("start broke", "unknown exception", "destroy broke"));
  // The failed start does not cost the component the rest of its frame.
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.OnLateUpdate"), 1);
}

TEST_F(LoopTest, FixedStepsAccumulateScaledTime) {
  std::vector<float> deltas;
  auto* r = SceneObject::Create("a")->AddComponent<Recorder>(nullptr, "a");
  r->onFixedUpdate = [&](Recorder&) { deltas.push_back(engine_->GetTime().Delta()); };
  // A zero delta lets the component start without adding any time towards the fixed steps.
  Step(1, 0.0f);  // start
  struct Case {
    float dt;
    int steps;
  } cases[] = {{0.05f, 2}, {0.05f, 3}, {0.01f, 0}, {0.01f, 1}, {0.5f, 16}};
  // The last frame is clamped to the maximum delta (1/3 s): 16 steps, not 25.
  for (const Case& c : cases) {
    deltas.clear();
    Step(1, c.dt);
    EXPECT_EQ(static_cast<int>(deltas.size()), c.steps) << "dt " << c.dt;
    for (float d : deltas) EXPECT_FLOAT_EQ(d, 0.02f);
  }
  // Inside a fixed update Delta() is the fixed step; after the frame it is the clamped frame delta
  // again.
  EXPECT_FLOAT_EQ(engine_->GetTime().Delta(), 1.0f / 3.0f);
}

TEST_F(LoopTest, TimeTracksFramesScaleAndRealTime) {
  Time& time = engine_->GetTime();
  EXPECT_EQ(time.Frame(), 0u);
  Step(2, 0.5f);
  time.SetScale(0.5f);
  Step(2, 0.25f);
  EXPECT_EQ(time.Frame(), 4u);
  // The two frames of 0.5 s are clamped to 1/3 s each; the two of 0.25 s at half scale add 0.125 s
  // each.
  EXPECT_NEAR(time.Now(), 1.0 / 3.0 * 2 + 0.25, 1e-6);
  // Real time is neither clamped nor scaled: 2 x 0.5 + 2 x 0.25.
  EXPECT_DOUBLE_EQ(time.RealSinceStart(), 1.5);
  EXPECT_FLOAT_EQ(time.Delta(), 0.125f);
  EXPECT_FLOAT_EQ(time.UnscaledDelta(), 0.25f);
  time.SetScale(-1);
  EXPECT_FLOAT_EQ(time.Scale(), 0.0f);
}

TEST_F(LoopTest, StepInsideAFrameIsRefused) {
  auto* r = SceneObject::Create("a")->AddComponent<Recorder>(nullptr, "a");
  int updates = 0;
  r->onUpdate = [&](Recorder&) {
    ++updates;
    // If this were accepted, the inner frame would run the same update again and recurse; instead
    // it logs one error and returns.
    engine_->GetLoop().Step(0.1f);
  };
  Step(1);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Count(MessageType::kError), 1);
}

}  // namespace
}  // namespace engine::testing
