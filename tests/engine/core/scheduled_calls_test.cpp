/*
 * Calls scheduled on a component are run here by stepping the loop with fixed frame times and
 * noting the frame number or the run count. A call belongs to the component that scheduled it, and
 * it ends when it is cancelled or when its owner is destroyed. Each test schedules first and steps
 * afterwards, since a call runs only inside a frame.
 */
#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class ScheduledCallsTest : public EngineTest {
 protected:
  ScheduledCallsTest() {
    engine_->GetLoop().SetFixedDelta(100);
    owner = SceneObject::Create("owner")->AddComponent<Recorder>(nullptr, "owner");
  }
  std::string At() const { return std::to_string(engine_->GetTime().Frame()); }
  Recorder* owner;
};

TEST_F(ScheduledCallsTest, OneShotRunsOnceWhenDueEarliestFirst) {
  owner->ScheduleCall(0.3f, [this] { log.push_back("b@" + At()); });
  owner->ScheduleCall(0.1f, [this] { log.push_back("a@" + At()); });
  owner->ScheduleCall(0.3f, [this] { log.push_back("c@" + At()); });  // tie: scheduling order
  // Frames of 0.1 s make the 0.1 s call due in frame 1 and both 0.3 s calls due in frame 3.
  Step(5, 0.1f);
  EXPECT_THAT(log, ElementsAre("a@1", "b@3", "c@3"));
  EXPECT_EQ(engine_->GetLoop().Calls().PendingCount(), 0u);
}

TEST_F(ScheduledCallsTest, RepeatingRunsEveryIntervalAtMostOncePerFrame) {
  int runs = 0;
  // The first run is due after 0.5 s and later ones 1 s apart, so at 0.5 s and 1.5 s.
  owner->ScheduleRepeating(0.5f, 1.0f, [&] { ++runs; });
  Step(5, 0.1f);  // 0.5 s
  EXPECT_EQ(runs, 1);
  Step(10, 0.1f);  // 1.5 s
  EXPECT_EQ(runs, 2);
  runs = 0;
  Step(1, 0.3333f);
  Step(1, 0.3333f);  // long frames never run it twice in one frame
  EXPECT_LE(runs, 2);
}

TEST_F(ScheduledCallsTest, CancelledByIdByOwnerAndWhenTheOwnerDies) {
  int a = 0, b = 0, c = 0;
  CallId id = owner->ScheduleCall(0.1f, [&] { ++a; });
  owner->CancelCall(id);
  EXPECT_FALSE(owner->IsCallPending(id));
  // A zero delay makes the first run due in the very next frame, so two frames give two runs.
  owner->ScheduleRepeating(0, 0.1f, [&] { ++b; });
  auto* other = SceneObject::Create("other")->AddComponent<Recorder>(nullptr, "other");
  other->ScheduleRepeating(0, 0.1f, [&] { ++c; });
  Step(2, 0.1f);
  Object::Destroy(&owner->Owner());
  other->CancelAllCalls();
  Step(3, 0.1f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 3);  // the owner's destruction waits for the end of its frame
  EXPECT_EQ(c, 2);
}

TEST_F(ScheduledCallsTest, CallThatCancelsItselfOrSchedulesMore) {
  int self = 0, spawned = 0;
  CallId id = 0;
  // The id is captured by reference because it is assigned only after the lambda has been made; a
  // copy would still hold 0.
  id = owner->ScheduleRepeating(0, 0.1f, [&] {
    if (++self == 2) owner->CancelCall(id);
    // Each of the two runs schedules one more call, and those still run after the repeating call
    // has cancelled itself.
    owner->ScheduleCall(0, [&] { ++spawned; });
  });
  Step(5, 0.1f);
  EXPECT_EQ(self, 2);
  EXPECT_EQ(spawned, 2);
}

TEST_F(ScheduledCallsTest, ThrowingCallIsReportedAndOthersStillRun) {
  int ran = 0;
  owner->ScheduleCall(0, [] { throw std::runtime_error("call broke"); });
  owner->ScheduleCall(0, [&] { ++ran; });
  Step(1);
  EXPECT_EQ(ran, 1);
  EXPECT_THAT(Texts(MessageType::kException), ElementsAre("call broke"));
}

}  // namespace
}  // namespace engine::testing
