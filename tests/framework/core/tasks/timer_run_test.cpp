// The timer's run semantics, driven run by run: when tasks fire, when they leave the map, and what a timer
// action may do to the map while a run walks it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/core/timer_manager.h"
#include "tests/framework/core/tasks/engine_fixture.h"
#include "tests/framework/core/tasks/log_capture.h"

namespace tasks_test {
namespace {

using CorvaneFramework::TimerManager;

class TimerRun : public EngineFixture {
 protected:
  // A manager on an inactive object: its timer never starts, so only the test's Run calls count.
  TimerManager& Manager() {
    if (!manager_) {
      auto* host = engine::SceneObject::Create("TimerHost");
      host->SetActive(false);
      manager_ = host->AddComponent<TimerManager>();
    }
    return *manager_;
  }
  // Runs the timer `runs` times; `run` holds the number of the run in progress.
  void RunTimes(int runs) {
    for (int i = 0; i < runs; ++i) {
      ++run;
      Manager().Run();
    }
  }
  int run = 0;

 private:
  TimerManager* manager_ = nullptr;
};

struct FireCase {
  float delay;
  float interval;
  bool repeat;
  std::vector<int> firingRuns;  // within the first six runs
};

TEST_F(TimerRun, TasksFireAtTheRunTheirAccumulatedIntervalsReach) {
  const FireCase cases[] = {
      {1, 1, false, {1}},
      {1.5f, 1, false, {2}},
      {2.5f, 1, false, {3}},
      {0, 1, false, {1}},
      {-3, 1, false, {1}},
      {1, 0.5f, false, {2}},
      {0.25f, 0.5f, false, {1}},
      {1, 1, true, {1, 2, 3, 4, 5, 6}},
      {1.5f, 1, true, {2, 4, 6}},
      {3, 1, true, {3, 6}},
      {0.5f, 0.5f, true, {1, 2, 3, 4, 5, 6}},
  };
  for (const FireCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " interval " << c.interval << " repeat "
                                    << c.repeat);
    run = 0;
    Manager().SetInterval(c.interval);
    std::vector<int> fired;
    auto action = [&] { fired.push_back(run); };
    int id = c.repeat ? Manager().AddRepeatTask(action, c.delay) : Manager().AddTask(action, c.delay);
    RunTimes(6);
    EXPECT_EQ(fired, c.firingRuns);
    Manager().RemoveTask(id);
  }
}

TEST_F(TimerRun, AOneShotTaskIsDoneWhenItFiresAndLeavesTheMapAtTheNextRun) {
  int fired = 0;
  int id = Manager().AddTask([&] { ++fired; }, 1);
  ASSERT_NE(Manager().GetTask(id), nullptr);
  EXPECT_FALSE(Manager().GetTask(id)->Done());
  RunTimes(1);
  EXPECT_EQ(fired, 1);
  ASSERT_NE(Manager().GetTask(id), nullptr);
  EXPECT_TRUE(Manager().GetTask(id)->Done());
  RunTimes(1);
  EXPECT_EQ(Manager().GetTask(id), nullptr);
  EXPECT_EQ(Manager().TaskCount(), 0u);
  EXPECT_EQ(fired, 1);
  // Removing an id that already fired and left the map changes nothing.
  int other = Manager().AddTask([&] { ++fired; }, 2);
  Manager().RemoveTask(id);
  Manager().RemoveTask(12345);
  RunTimes(2);
  EXPECT_EQ(fired, 2);
  EXPECT_NE(other, id);
}

TEST_F(TimerRun, IdsStartAtOneAndAreNeverReused) {
  int a = Manager().AddTask([] {}, 1);
  int b = Manager().AddRepeatTask([] {}, 1);
  Manager().RemoveTask(b);
  RunTimes(2);
  int c = Manager().AddTask([] {}, 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
}

TEST_F(TimerRun, AThrowingActionIsLoggedAndTheTaskEndsOrRepeatsAsAnyOther) {
  LogCapture log;
  int repeats = 0;
  int others = 0;
  int oneShot = Manager().AddTask([] { throw std::runtime_error("one-shot broke"); }, 1);
  Manager().AddRepeatTask(
      [&] {
        ++repeats;
        throw std::runtime_error("repeat broke");
      },
      1);
  Manager().AddTask([&] { ++others; }, 1);
  Manager().AddTask([] { throw 42; }, 1);
  RunTimes(1);
  EXPECT_EQ(others, 1);
  auto errors = log.Find("ERROR", "execute task error");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].Track, "one-shot broke");
  EXPECT_EQ(errors[1].Track, "repeat broke");
  EXPECT_TRUE(errors[2].Track.has_value());
  RunTimes(2);
  EXPECT_EQ(Manager().GetTask(oneShot), nullptr);
  EXPECT_EQ(repeats, 3);
  EXPECT_EQ(Manager().TaskCount(), 1u);
}

TEST_F(TimerRun, APausedTaskKeepsItsRemainingTimeUntilResumed) {
  int firedAt = 0;
  int id = Manager().AddTask([&] { firedAt = run; }, 2);
  RunTimes(1);
  Manager().PauseTask(id);
  EXPECT_TRUE(Manager().GetTask(id)->Stop());
  RunTimes(3);
  EXPECT_EQ(firedAt, 0);
  EXPECT_FLOAT_EQ(Manager().GetTask(id)->cd, 1);
  Manager().ResumeTask(id);
  RunTimes(1);
  EXPECT_EQ(firedAt, 5);
  // Unknown ids are ignored.
  Manager().PauseTask(999);
  Manager().ResumeTask(999);
}

// What a timer action does to the map while the run walks it takes effect after the walk.
TEST_F(TimerRun, ChangesMadeByATimerActionDoNotDisturbTheWalk) {
  std::vector<std::string> calls;
  int late = 0;
  int added = 0;

  // 1: adds a task due at once; it is first counted down in the next run.
  Manager().AddTask(
      [&] {
        calls.push_back("adder");
        added = Manager().AddTask([&] { calls.push_back("added"); }, 0);
      },
      1);
  // 2: removes task 4, which is due in this same run.
  Manager().AddTask(
      [&] {
        calls.push_back("remover");
        Manager().RemoveTask(late);
      },
      1);
  // 3: a repeating task that removes itself: it fires once.
  int self = 0;
  self = Manager().AddRepeatTask(
      [&] {
        calls.push_back("self");
        Manager().RemoveTask(self);
      },
      1);
  // 4: removed by task 2 before its turn.
  late = Manager().AddTask([&] { calls.push_back("late"); }, 1);
  // 5: pauses task 6 before its turn, adds and drops a task of its own, and tries a nested run.
  int paused = 0;
  Manager().AddTask(
      [&] {
        calls.push_back("pauser");
        Manager().PauseTask(paused);
        Manager().RemoveTask(Manager().AddTask([&] { calls.push_back("dropped"); }, 0));
        Manager().Run();
      },
      1);
  paused = Manager().AddTask([&] { calls.push_back("paused"); }, 1);

  RunTimes(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "remover", "self", "pauser"}));
  EXPECT_EQ(Manager().GetTask(late), nullptr);
  EXPECT_EQ(Manager().GetTask(self), nullptr);
  ASSERT_NE(Manager().GetTask(added), nullptr);

  calls.clear();
  RunTimes(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
  Manager().ResumeTask(paused);
  RunTimes(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"added", "paused"}));
}

TEST_F(TimerRun, ARunWithNoTasksDoesNothing) {
  RunTimes(3);
  EXPECT_EQ(Manager().TaskCount(), 0u);
}

}  // namespace
}  // namespace tasks_test
