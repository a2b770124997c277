/*
 * Checks coroutines run by the loop on behalf of a component: when their steps run, how the
 * different waits resume, and what ends them. Most tests give a Runner a function that it starts
 * from OnStart, so the first step falls in frame 1, and then step the loop and compare recorded
 * frame numbers. A routine belongs to its component, so deactivating or destroying the owner ends
 * it, as do a stop by handle and an exception.
 */
#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Coroutine parameters live in the coroutine frame, unlike the captures of a temporary lambda.
Routine EveryFrame(std::function<bool()> body) {
  while (body()) co_await NextFrame{};
}
// Both parameters are taken by value, so they stay alive across the wait even when the caller
// passes a temporary.
Routine AfterRealSeconds(float seconds, std::function<void()> then) {
  co_await WaitRealSeconds{seconds};
  then();
}

class RoutineTest : public EngineTest {
 protected:
  // So long a step keeps fixed updates out of the logs compared below.
  RoutineTest() { engine_->GetLoop().SetFixedDelta(100); }
  // Reads 0 before the first Step and 1 during it.
  std::uint64_t Frame() const { return engine_->GetTime().Frame(); }
};

// A component that starts routines from its start hook and logs their steps with the frame number.
class Runner : public Recorder {
 public:
  using Recorder::Recorder;
  // Must be set before the first Step, as OnStart reads it. A coroutine made from a lambda reads
  // its captures through the lambda object, so keeping that object in the component keeps them
  // valid between steps.
  std::function<Routine(Runner&)> routine;
  RoutineHandle handle;

 protected:
  void OnStart() override {
    Recorder::OnStart();
    // The first step runs inside StartRoutine, so the handle is not yet assigned while that step
    // executes. With no function set, the component starts without a routine.
    if (routine) handle = StartRoutine(routine(*this));
  }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneFramePerWait) {
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(&log, "a");
  r->routine = [this](Runner&) -> Routine {
    log.push_back("step0@" + std::to_string(Frame()));
    co_await NextFrame{};
    log.push_back("step1@" + std::to_string(Frame()));
    co_await NextFrame{};
    log.push_back("step2@" + std::to_string(Frame()));
  };
  log.clear();
  Step(3);
  // In frame 1 the first step runs within OnStart. Each NextFrame then resumes one frame later,
  // after OnUpdate and before OnLateUpdate.
  EXPECT_THAT(log, ElementsAre("a.OnStart", "step0@1", "a.OnUpdate", "a.OnLateUpdate", "a.OnUpdate",
                               "step1@2", "a.OnLateUpdate", "a.OnUpdate", "step2@3", "a.OnLateUpdate"));
  // The routine ran off its end in frame 3, and its handle has counted as not running since then.
  EXPECT_FALSE(engine_->GetLoop().Routines().IsRunning(r->handle));
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdateAndNextFrameWaitsAreAfterUpdate) {
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(&log, "a");
  r->routine = [this](Runner&) -> Routine {
    co_await EndOfFrame{};
    log.push_back("end-of-frame@" + std::to_string(Frame()));
    // This wait begins at the end of frame 1 and is not met by that same phase, so the second
    // entry comes in frame 2.
    co_await EndOfFrame{};
    log.push_back("end-of-frame@" + std::to_string(Frame()));
  };
  log.clear();
  Step(2);
  // A wait for the end of the frame that begins in OnStart is met in that same frame, unlike
  // NextFrame.
  EXPECT_THAT(log, ElementsAre("a.OnStart", "a.OnUpdate", "a.OnLateUpdate", "end-of-frame@1", "a.OnUpdate",
                               "a.OnLateUpdate", "end-of-frame@2"));
}

TEST_F(RoutineTest, ScaledSecondsFollowTimeScaleRealSecondsDoNot) {
  engine_->GetTime().SetScale(0.2f);
  std::uint64_t scaledDone = 0, realDone = 0;
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(nullptr, "a");
  r->routine = [&](Runner& self) -> Routine {
    // Runs as a second, independent routine on the same component, so both waits begin in frame 1.
    self.StartRoutine(AfterRealSeconds(1.0f, [&] { realDone = Frame(); }));
    co_await WaitSeconds{1.0f};
    scaledDone = Frame();
  };
  // 0.25 s per frame: one real second is 4 frames, one scaled second (0.05 s per frame) is 20.
  for (int i = 0; i < 30 && !scaledDone; ++i) Step(1, 0.25f);
  EXPECT_EQ(realDone, 5u);  // started in frame 1, due at the start of frame 5
  // Started at 0.05 s of scaled time and due at 1.05 s, which is 21 frames of 0.05 s.
  EXPECT_EQ(scaledDone, 21u);
}

TEST_F(RoutineTest, WaitsOnPredicateAndAsyncOperation) {
  bool flag = false;
  auto op = std::make_shared<AsyncOperation>();
  std::vector<std::string> steps;
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(nullptr, "a");
  r->routine = [&](Runner&) -> Routine {
    co_await WaitUntil{[&] { return flag; }};
    steps.push_back("flag@" + std::to_string(Frame()));
    co_await WaitFor{op};
    steps.push_back("op@" + std::to_string(Frame()));
  };
  Step(3);
  flag = true;
  Step(2);
  op->Complete();
  Step(1);
  // The flag is set after frame 3 and noticed in frame 4, where the second wait begins. The
  // operation completes after frame 5 and is noticed in frame 6.
  EXPECT_THAT(steps, ElementsAre("flag@4", "op@6"));
}

TEST_F(RoutineTest, NestedRoutineRunsToCompletionBeforeTheOuterOneGoesOn) {
  std::vector<std::string> steps;
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(nullptr, "a");
  // Kept in a named variable because the inner coroutine reads its captures through this lambda,
  // which must outlive the last step.
  auto inner = [&](int n) -> Routine {
    for (int i = 0; i < n; ++i) {
      steps.push_back("inner" + std::to_string(i) + "@" + std::to_string(Frame()));
      co_await NextFrame{};
    }
  };
  r->routine = [&](Runner&) -> Routine {
    steps.push_back("outer@" + std::to_string(Frame()));
    co_await inner(2);
    steps.push_back("outer-after@" + std::to_string(Frame()));
  };
  Step(4);
  // The inner routine starts in the same frame as the outer one. Its second wait ends in frame 3,
  // its loop finishes, and the outer routine goes on in that frame without waiting for another.
  EXPECT_THAT(steps, ElementsAre("outer@1", "inner0@1", "inner1@2", "outer-after@3"));
}

TEST_F(RoutineTest, EndsWhenTheOwnerIsDestroyedOrDeactivated) {
  // Lives in the coroutine frame, so its destructor records the moment when that frame is
  // released, even if the routine was suspended at a wait.
  struct Local {
    std::vector<std::string>* out;
    ~Local() { out->push_back("frame released"); }
  };
  std::vector<std::string> steps;
  SceneObject* destroyed = SceneObject::Create("destroyed");
  SceneObject* deactivated = SceneObject::Create("deactivated");
  for (SceneObject* o : {destroyed, deactivated}) {
    auto* r = o->AddComponent<Runner>(nullptr, o->Name());
    r->routine = [&steps](Runner& self) -> Routine {
      Local local{&steps};
      std::string name = self.Owner().Name();
      while (true) {
        steps.push_back(name);
        co_await NextFrame{};
      }
    };
  }
  Step(2);
  EXPECT_EQ(engine_->GetLoop().Routines().RunningCount(), 2u);
  steps.clear();
  Object::Destroy(destroyed);
  deactivated->SetActive(false);
  // Deactivation releases the coroutine frame at once, inside SetActive; the destroyed object
  // keeps its routine for now.
  EXPECT_THAT(steps, ElementsAre("frame released"));
  Step(1);
  // The routine of the object pending destruction takes one more step in its last frame and is
  // released with its owner.
  EXPECT_THAT(steps, ElementsAre("frame released", "destroyed", "frame released"));
  steps.clear();
  Step(2);
  // Activation brings the object back but not its routine: the routine was ended, not paused, and
  // OnStart does not run a second time.
  deactivated->SetActive(true);
  Step(2);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(engine_->GetLoop().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentAloneKeepsItsRoutines) {
  int steps = 0;
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(nullptr, "a");
  r->routine = [&](Runner&) -> Routine {
    while (true) {
      ++steps;
      co_await NextFrame{};
    }
  };
  Step(1);
  r->SetEnabled(false);
  Step(2);
  // One step in frame 1 and two more while the component is disabled; only the object's active
  // state matters to routines.
  EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, StopByHandleAndStopFromInsideItself) {
  int a = 0, b = 0;
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(nullptr, "a");
  // Starts the component with no routine, so that the calls below start theirs between frames.
  Step(1);
  RoutineHandle ha = r->StartRoutine(EveryFrame([&] {
    ++a;
    return true;
  }));
  RoutineHandle hb;
  hb = r->StartRoutine(EveryFrame([&] {
    // The handle is captured by reference and has been assigned by the time b reaches 2, since
    // only the first call happens inside StartRoutine. After the stop the body still returns true,
    // but the routine does not resume from its next wait.
    if (++b == 2) r->StopRoutine(hb);
    return true;
  }));
  Step(1);
  r->StopRoutine(ha);
  r->StopRoutine(ha);  // twice: harmless
  Step(3);
  // One call came when the routine was started and one in the following frame, after which it was
  // stopped.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(engine_->GetLoop().Routines().IsRunning(ha));
}

TEST_F(RoutineTest, RoutineThatDeactivatesOrDestroysItsOwnerEndsAtItsNextWait) {
  std::vector<std::string> steps;
  for (const char* name : {"deactivates", "destroys"}) {
    auto* r = SceneObject::Create(name)->AddComponent<Runner>(nullptr, name);
    r->routine = [&steps](Runner& self) -> Routine {
      std::string n = self.Owner().Name();
      // Moves the rest of the routine out of OnStart, so the owner is changed from a step that the
      // loop resumed.
      co_await NextFrame{};
      if (n == "deactivates") {
        self.Owner().SetActive(false);
      } else {
        Object::Destroy(&self.Owner());
      }
      steps.push_back(n + " went on");
      // The predicate is false from the outset, so this wait would end at its next check; only the
      // end of the routine keeps "resumed" out of the log.
      co_await WaitWhile([] { return false; });
      steps.push_back(n + " resumed");
    };
  }
  Step(4);
  // The step that asked carries on to its wait; the deactivated one never resumes, the destroyed one
  // goes with its owner at the end of that frame.
  EXPECT_THAT(steps, ElementsAre("deactivates went on", "destroys went on"));
  EXPECT_EQ(engine_->GetLoop().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithAReport) {
  int after = 0;
  auto* r = SceneObject::Create("a")->AddComponent<Runner>(nullptr, "a");
  r->routine = [&](Runner&) -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
    ++after;
  };
  Step(3);
  // The throw comes in frame 2, and the routine is gone afterwards, so the third frame adds no
  // second report.
  EXPECT_THAT(Texts(MessageType::kException), ElementsAre("routine broke"));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine_->GetLoop().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFails) {
  SceneObject* obj = SceneObject::Create("a");
  auto* r = obj->AddComponent<Runner>(nullptr, "a");
  obj->SetActive(false);
  bool ran = false;
  // The assignment records that the body was entered. A refused start must not run even the first
  // step, which would otherwise happen inside this call.
  RoutineHandle h = r->StartRoutine(EveryFrame([&] { return ran = true; }));
  // Failure shows as an invalid handle together with one logged error, not as an exception.
  EXPECT_FALSE(h.IsValid());
  EXPECT_FALSE(ran);
  EXPECT_EQ(Count(MessageType::kError), 1);
}

}  // namespace
}  // namespace engine::testing
