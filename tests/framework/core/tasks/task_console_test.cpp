// Before the logger exists, the task lines go to the engine console, and starting a task does not create
// the logger (the log file's writer is itself started as a task while the logger is being made).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/log/log.h"

namespace tasks_test {

class QuietTask : public CorvaneFramework::AsyncTask {
 public:
  void Run() override {}
  void Close() override {}
};

namespace {

using CorvaneFramework::MultiThreadManager;

// Runs in a fresh process of its own, where nothing has made the logger yet. Exit code 0 means success;
// any other code names the first check that failed.
int TaskLinesBeforeTheLogger() {
  if (CorvaneFramework::Log::INIT.load()) return 2;
  engine::EngineConfig config;
  config.persistentSettings = false;
  engine::Engine engine(config);
  std::mutex mutex;
  std::vector<std::string> lines;
  engine.GetConsole().Subscribe([&](const engine::ConsoleMessage& m) {
    std::lock_guard lock(mutex);
    lines.push_back(m.text);
  });
  MultiThreadManager::AddAsyncTask(std::make_shared<QuietTask>());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (lines.size() >= 2) break;
    }
    if (std::chrono::steady_clock::now() > deadline) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard lock(mutex);
  if (lines[0] != "AddTask:tasks_test.QuietTask, TaskCount:0") return 4;
  if (lines[1] != "RemoveTask:tasks_test.QuietTask, TaskCount:0") return 5;
  if (CorvaneFramework::Log::INIT.load()) return 6;
  return 0;
}

TEST(TaskLinesBeforeTheLogger, GoToTheEngineConsole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(TaskLinesBeforeTheLogger()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tasks_test
