// Background tasks on real threads and the main-thread action queue, drained by the real frame loop.
#include "framework/core/multi_thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "tests/framework/core/tasks/engine_fixture.h"
#include "tests/framework/core/tasks/log_capture.h"

namespace CorvaneFramework {
// A task in the framework's namespace, to see the name the task lines use.
class SampleTask : public AsyncTask {
 public:
  void Run() override {}
  void Close() override {}
};
}  // namespace CorvaneFramework

namespace tasks_test {

// Runs until released (by the test or by Close), then optionally fails.
class GateTask : public CorvaneFramework::AsyncTask {
 public:
  // With no failure text Run returns normally once the gate is open; otherwise it throws that text
  // as a runtime_error.
  explicit GateTask(std::string failure = {}) : failure_(std::move(failure)) {}
  void Run() override {
    std::unique_lock lock(mutex_);
    started_ = true;
    changed_.notify_all();
    // The flag is tested under the mutex, so an Open that comes before Run has started is not
    // lost: the wait then returns at once.
    changed_.wait(lock, [&] { return open_; });
    ran_ = true;
    if (!failure_.empty()) throw std::runtime_error(failure_);
  }
  void Close() override {
    // Only Close counts, so a test can tell a task closed by the manager from one it released
    // itself through Open.
    closes_.fetch_add(1);
    Open();
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitStarted() {
    std::unique_lock lock(mutex_);
    // Returns immediately if Run has already begun, since started_ is never reset.
    changed_.wait(lock, [&] { return started_; });
  }
  int Closes() const { return closes_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool open_ = false;
  bool ran_ = false;
  std::string failure_;
  std::atomic<int> closes_{0};
};

// Reports, from its own thread, the manager it finds through the facade.
class LookupTask : public CorvaneFramework::AsyncTask {
 public:
  void Run() override { found.store(MultiThreadMgr()); }
  void Close() override {}
  std::atomic<CorvaneFramework::MultiThreadManager*> found{nullptr};
};

// Fails as soon as it runs, with no gate to open first.
class ThrowingTask : public CorvaneFramework::AsyncTask {
 public:
  void Run() override { throw std::runtime_error("disk full"); }
  void Close() override {}
};

namespace {

using CorvaneFramework::MultiThreadManager;

// Polls every millisecond and gives up after ten seconds, so a condition that never comes true
// fails an assertion instead of hanging the test run.
bool WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class BackgroundTasks : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CorvaneFramework::Log::Instance();  // task lines go through the logger, not the console
    host = engine::SceneObject::Create("TaskHost");
    manager = host->AddComponent<MultiThreadManager>();
  }
  void TearDown() override {
    // The task count is static and outlives a test, so a leftover task would distort the counts of
    // the next one. Waiting here also lets task threads finish before the engine goes away.
    EXPECT_TRUE(WaitUntil([] { return MultiThreadManager::TaskCount() == 0; }));
    EngineFixture::TearDown();
  }

  engine::SceneObject* host = nullptr;
  MultiThreadManager* manager = nullptr;
};

TEST_F(BackgroundTasks, ActionsFromAnotherThreadRunOnTheMainThreadAtTheNextFrameInOrder) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread producer([&] {
    for (int i = 1; i <= 3; ++i) {
      // The action runs after the loop has ended, so i is captured by value. The vectors can be
      // shared by reference without a lock: the producer only queues, and the actions fill them
      // during Step.
      MultiThreadManager::RunOnMainThread([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  producer.join();
  // The join guarantees that all three actions are queued, so an empty list shows that queuing
  // alone runs nothing.
  EXPECT_TRUE(order.empty());
  Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  for (auto id : threads) EXPECT_EQ(id, mainThread);
}

TEST_F(BackgroundTasks, AnActionQueuedByADrainRunsInTheNextFrame) {
  int runs = 0;
  // The lambda queues itself through a reference to this local variable, so poll must stay in
  // scope until the last queued run is over.
  std::function<void()> poll = [&] {
    ++runs;
    if (runs < 3) MultiThreadManager::RunOnMainThread(poll);
  };
  MultiThreadManager::RunOnMainThread(poll);
  std::vector<int> perFrame;
  for (int frame = 0; frame < 5; ++frame) {
    Step();
    perFrame.push_back(runs);
  }
  // Frames one to three run the action once each. The third run sees runs at 3 and queues nothing
  // more, so the count stays there.
  EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 3, 3, 3}));
}

TEST_F(BackgroundTasks, ASecondManagerDoesNotDrainTwiceInOneFrame) {
  // Both managers are updated in each frame. If each of them drained the queue, the action
  // requeued by the first drain would run again in the second, and three frames would give more
  // than three runs.
  engine::SceneObject::Create("SecondHost")->AddComponent<MultiThreadManager>();
  int runs = 0;
  std::function<void()> poll = [&] {
    ++runs;
    if (runs < 10) MultiThreadManager::RunOnMainThread(poll);
  };
  MultiThreadManager::RunOnMainThread(poll);
  Step(3);
  EXPECT_EQ(runs, 3);
  // Seven of the ten runs are still to come. They are used up here because the queue is
  // process-wide and the action refers to locals of this test.
  Step(10);
}

TEST_F(BackgroundTasks, AFailingActionIsLoggedAndTheRestOfTheBatchStillRuns) {
  LogCapture log;
  std::vector<std::string> ran;
  MultiThreadManager::RunOnMainThread([&] { ran.push_back("first"); });
  MultiThreadManager::RunOnMainThread([] { throw std::runtime_error("callback broke"); });
  // An int is not a std::exception, so this reaches only a catch-all handler. There is no message
  // to compare, and the check below asks only that Track is filled.
  MultiThreadManager::RunOnMainThread([] { throw 7; });
  MultiThreadManager::RunOnMainThread([&] { ran.push_back("last"); });
  Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"}));
  auto errors = log.Find("ERROR", "multi thread update error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Track, "callback broke");
  EXPECT_TRUE(errors[1].Track.has_value());
  // The drain handles the failures itself, so none of them reaches the loop's own exception
  // report.
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(BackgroundTasks, StartingAndFinishingTasksLogTheCounts) {
  LogCapture log(CorvaneFramework::Log::DEBUG);
  auto first = std::make_shared<GateTask>();
  auto second = std::make_shared<GateTask>();
  MultiThreadManager::AddAsyncTask(first);
  MultiThreadManager::AddAsyncTask(second);
  // Both gates are closed, so once the tasks have started they stay in the list and the count of 2
  // is stable.
  first->WaitStarted();
  second->WaitStarted();
  EXPECT_EQ(MultiThreadManager::TaskCount(), 2u);
  auto added = log.Find("DEBUG", "AddTask:");
  ASSERT_EQ(added.size(), 2u);
  // The added line gives the count before the task joins, hence 0 and then 1. The removal line
  // gives the count after the task has left, hence 1 and then 0.
  EXPECT_EQ(added[0].Log, "AddTask:tasks_test.GateTask, TaskCount:0");
  EXPECT_EQ(added[1].Log, "AddTask:tasks_test.GateTask, TaskCount:1");

  first->Open();
  // Waiting for the first removal before opening the second gate fixes the order of the two lines;
  // otherwise the threads could finish either way round.
  ASSERT_TRUE(log.WaitFor("DEBUG", "RemoveTask:", 1));
  second->Open();
  ASSERT_TRUE(log.WaitFor("DEBUG", "RemoveTask:", 2));
  auto removed = log.Find("DEBUG", "RemoveTask:");
  EXPECT_EQ(removed[0].Log, "RemoveTask:tasks_test.GateTask, TaskCount:1");
  EXPECT_EQ(removed[1].Log, "RemoveTask:tasks_test.GateTask, TaskCount:0");
}

TEST_F(BackgroundTasks, ATaskIsNamedByItsFullClassName) {
  // The name includes the namespace, with a dot in place of the C++ scope operator.
  EXPECT_EQ(CorvaneFramework::SampleTask().ToString(), "CorvaneFramework.SampleTask");
  EXPECT_EQ(ThrowingTask().ToString(), "tasks_test.ThrowingTask");
}

TEST_F(BackgroundTasks, AFailureEscapingRunEndsOnlyItsThreadAndIsLogged) {
  LogCapture log(CorvaneFramework::Log::DEBUG);
  auto failing = std::make_shared<GateTask>("socket reset");
  MultiThreadManager::AddAsyncTask(failing);
  MultiThreadManager::AddAsyncTask(std::make_shared<ThrowingTask>());
  failing->Open();
  ASSERT_TRUE(log.WaitFor("ERROR", "Run failed for ", 2));
  EXPECT_EQ(MultiThreadManager::TaskCount(), 0u);
  std::vector<std::string> lines;
  for (auto& r : log.Find("ERROR", "Run failed for ")) lines.push_back(r.Log);
  // The two tasks fail on separate threads, so their lines can arrive in either order; sorting
  // makes the comparison independent of that.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Run failed for 'tasks_test.GateTask': socket reset",
                                             "Run failed for 'tasks_test.ThrowingTask': disk full"}));
  // Each failure was reported after its task had left the list.
  EXPECT_EQ(log.Find("DEBUG", "RemoveTask:").size(), 2u);
  // The process and the queue carry on.
  bool ran = false;
  MultiThreadManager::RunOnMainThread([&] { ran = true; });
  Step();
  EXPECT_TRUE(ran);
}

TEST_F(BackgroundTasks, ATaskStaysAliveUntilItsRunReturnsWithNoOtherOwner) {
  // A weak pointer observes the task without keeping it alive. After the inner block the test
  // holds no owner, so whatever keeps the task from expiring is on the manager's side.
  std::weak_ptr<GateTask> watch;
  {
    auto task = std::make_shared<GateTask>();
    watch = task;
    MultiThreadManager::AddAsyncTask(task);
    task->WaitStarted();
  }
  ASSERT_FALSE(watch.expired());
  // The temporary owner made by lock() lasts only for this statement, so it does not delay the
  // expiry awaited next.
  watch.lock()->Open();
  EXPECT_TRUE(WaitUntil([&] { return watch.expired(); }));
}

TEST_F(BackgroundTasks, DestroyingTheManagerClosesEveryTaskStillRunning) {
  auto first = std::make_shared<GateTask>();
  auto second = std::make_shared<GateTask>();
  auto finished = std::make_shared<GateTask>();
  MultiThreadManager::AddAsyncTask(first);
  MultiThreadManager::AddAsyncTask(second);
  MultiThreadManager::AddAsyncTask(finished);
  first->WaitStarted();
  second->WaitStarted();
  finished->Open();
  // The released task must have left the list before the manager is destroyed, or it could be
  // closed too and break the zero expected below.
  ASSERT_TRUE(WaitUntil([] { return MultiThreadManager::TaskCount() == 2; }));

  engine::Object::Destroy(host);
  EXPECT_EQ(first->Closes(), 0);  // destruction waits for the end of the frame
  Step();
  // Close also opens the gate, so the closed tasks can return from Run and the count can fall to
  // zero.
  EXPECT_EQ(first->Closes(), 1);
  EXPECT_EQ(second->Closes(), 1);
  EXPECT_EQ(finished->Closes(), 0);
  EXPECT_TRUE(WaitUntil([] { return MultiThreadManager::TaskCount() == 0; }));

  // The queue is process-wide: it still takes actions, and the next manager drains them.
  bool ran = false;
  MultiThreadManager::RunOnMainThread([&] { ran = true; });
  Step();
  EXPECT_FALSE(ran);
  engine::SceneObject::Create("NextHost")->AddComponent<MultiThreadManager>();
  Step();
  EXPECT_TRUE(ran);
}

// A task that takes a while to wind down after Close, as a transfer does until its next progress check.
class SlowStopTask : public CorvaneFramework::AsyncTask {
 public:
  void Run() override {
    while (!closed.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This pause separates being closed from having ended. A destruction that only called Close
    // would return during it and find ended still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ended.store(true);
  }
  void Close() override { closed.store(true); }
  std::atomic<bool> closed{false};
  std::atomic<bool> ended{false};
};

// At exit the manager's destruction is followed by the process's own clean-up (the logger, OpenSSL, static
// objects); a task thread still running then crashed the player now and then.
TEST_F(BackgroundTasks, DestroyingTheManagerWaitsForClosedTasksToEnd) {
  // There is no need to wait for the start: closed stays set, so a Run that begins after Close
  // leaves its loop at once.
  auto task = std::make_shared<SlowStopTask>();
  MultiThreadManager::AddAsyncTask(task);
  engine::Object::Destroy(host);
  Step();
  EXPECT_TRUE(task->closed.load());
  EXPECT_TRUE(task->ended.load()) << "the destruction returned while the task was still running";
}

TEST_F(BackgroundTasks, ATaskFindsTheRegisteredManagerFromItsOwnThread) {
  using CorvaneFramework::CorvaneAppFacade;
  // The registry is shared by the whole process, so it is emptied first to make sure that the
  // first look-up finds no manager.
  CorvaneAppFacade::ClearManagers();
  auto before = std::make_shared<LookupTask>();
  MultiThreadManager::AddAsyncTask(before);
  ASSERT_TRUE(WaitUntil([] { return MultiThreadManager::TaskCount() == 0; }));
  EXPECT_EQ(before->found.load(), nullptr);

  engine::SceneObject::Create("GameManager");
  auto* registered =
      CorvaneAppFacade::Instance().AddManager<MultiThreadManager>(CorvaneFramework::ManagerName::MultiThread);
  auto after = std::make_shared<LookupTask>();
  MultiThreadManager::AddAsyncTask(after);
  // A count of zero means the task's Run is over, so the stored pointer can be read.
  ASSERT_TRUE(WaitUntil([] { return MultiThreadManager::TaskCount() == 0; }));
  EXPECT_EQ(after->found.load(), registered);
  CorvaneAppFacade::ClearManagers();
}

TEST_F(BackgroundTasks, TasksAndActionsFromManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 50;
  std::atomic<int> work{0};
  struct CountingTask : CorvaneFramework::AsyncTask {
    explicit CountingTask(std::atomic<int>& w) : work(w) {}
    void Run() override {
      work.fetch_add(1);
      // Capturing self keeps the task alive until the action has run, even if its thread has long
      // ended. shared_from_this needs a shared_ptr owner, which make_shared provides below.
      MultiThreadManager::RunOnMainThread([this, self = shared_from_this()] { ++delivered; });
    }
    void Close() override {}
    std::atomic<int>& work;
    int delivered = 0;  // main thread only
  };
  std::vector<std::shared_ptr<CountingTask>> tasks;
  // All 400 tasks are created before the starter threads exist, so the threads only read the
  // vector and never see it grow.
  for (int i = 0; i < kThreads * kPerThread; ++i) tasks.push_back(std::make_shared<CountingTask>(work));
  std::vector<std::thread> starters;
  for (int t = 0; t < kThreads; ++t) {
    starters.emplace_back([&, t] {
      // Each thread starts its own slice: thread 2 takes indexes 100 to 149. No task is started
      // twice, and t is captured by value because the loop goes on changing it.
      for (int i = 0; i < kPerThread; ++i) MultiThreadManager::AddAsyncTask(tasks[t * kPerThread + i]);
    });
  }
  for (auto& s : starters) s.join();
  // Each task queues its action inside Run, so once the list is empty all 400 actions are waiting
  // and a single frame delivers them.
  ASSERT_TRUE(WaitUntil([] { return MultiThreadManager::TaskCount() == 0; }));
  Step();
  EXPECT_EQ(work.load(), kThreads * kPerThread);
  // Exactly one delivery per task shows that no action was lost or run twice, which the total
  // alone would not reveal.
  for (auto& task : tasks) EXPECT_EQ(task->delivered, 1);
}

}  // namespace
}  // namespace tasks_test
