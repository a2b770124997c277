// The timer on the engine's clock: started at the manager's first frame, restarted with another interval,
// stopped and started again, all driven by the frame loop with a fixed dt.
#include "framework/core/timer_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/component.h"
#include "tests/framework/core/tasks/engine_fixture.h"

namespace tasks_test {
namespace {

using CorvaneFramework::TimerManager;

// Notes the engine time of its first frame; placed just before the timer, it starts in the same frame.
struct StartProbe : engine::Component {
  void OnStart() override { startedAt = GetEngine().GetTime().Now(); }
  double startedAt = -1;
};

class TimerClock : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    host = engine::SceneObject::Create("TimerHost");
    probe = host->AddComponent<StartProbe>();
    timer = host->AddComponent<TimerManager>();
  }
  double Now() { return Engine().GetTime().Now(); }
  TimerManager::Action Note(std::vector<double>& into) {
    return [this, &into] { into.push_back(Now()); };
  }

  engine::SceneObject* host = nullptr;
  StartProbe* probe = nullptr;
  TimerManager* timer = nullptr;
};

TEST_F(TimerClock, TheTimerStartsWithOneSecondBeforeTheManagersFirstFrame) {
  EXPECT_FALSE(timer->IsTimerRunning());
  std::vector<double> repeats, once;
  timer->AddRepeatTask(Note(repeats), 1);
  timer->AddTask(Note(once), 2.5f);
  Step(15);  // 3.75 s
  EXPECT_TRUE(timer->IsTimerRunning());
  EXPECT_FLOAT_EQ(timer->Interval(), 1);
  const double start = probe->startedAt;
  ASSERT_GE(start, 0);
  EXPECT_EQ(repeats, (std::vector<double>{start + 1, start + 2, start + 3}));
  EXPECT_EQ(once, (std::vector<double>{start + 3}));  // 2.5 s waits for the third run
}

TEST_F(TimerClock, RestartingWithAnotherIntervalReplacesTheTimer) {
  Step(1);
  ASSERT_TRUE(timer->IsTimerRunning());
  const double t0 = Now();
  timer->StartTimer(0.5f);
  std::vector<double> halves, second;
  timer->AddRepeatTask(Note(halves), 0.5f);
  timer->AddTask(Note(second), 1);
  Step(8);  // 2 s
  EXPECT_FLOAT_EQ(timer->Interval(), 0.5f);
  // One run every half second, no leftover one-second runs in between.
  EXPECT_EQ(halves, (std::vector<double>{t0 + 0.5, t0 + 1, t0 + 1.5, t0 + 2}));
  EXPECT_EQ(second, (std::vector<double>{t0 + 1}));
}

TEST_F(TimerClock, AStoppedTimerKeepsTheRemainingTimeOfItsTasks) {
  Step(1);
  const double t0 = Now();
  timer->StartTimer(1);
  std::vector<double> fired;
  timer->AddTask(Note(fired), 3);
  Step(4);  // one run: 2 s left
  timer->StopTimer();
  EXPECT_FALSE(timer->IsTimerRunning());
  timer->StopTimer();  // stopping twice is harmless
  Step(20);
  EXPECT_TRUE(fired.empty());
  const double t1 = Now();
  timer->StartTimer(1);
  Step(12);
  EXPECT_EQ(fired, (std::vector<double>{t1 + 2}));
  EXPECT_GT(t1, t0 + 5);
}

TEST_F(TimerClock, AnIntervalThatIsNotPositiveIsRefused) {
  Step(1);
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    EXPECT_THROW(timer->StartTimer(bad), std::invalid_argument);
  }
  // The running timer is untouched.
  EXPECT_TRUE(timer->IsTimerRunning());
  EXPECT_FLOAT_EQ(timer->Interval(), 1);
}

}  // namespace
}  // namespace tasks_test
