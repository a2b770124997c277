#include "framework/core/multi_thread_manager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {

struct SharedState {
  std::mutex obj;  // guards taskList and actions
  std::vector<std::shared_ptr<AsyncTask>> taskList;
  std::vector<MultiThreadManager::Action> actions;
  // Threads of tasks that end with the manager and have not returned yet, down to their last instruction
  // (their task let go of included): the manager's destruction waits for these.
  std::size_t waitedThreads = 0;
  std::condition_variable threadEnded;
};

// Never destroyed: detached task threads may still finish (and take the lock) while the process exits.
SharedState& State() {
  static SharedState* state = new SharedState();
  return *state;
}

// The task lines go to the engine console while the logger does not exist yet, so that starting a task
// never constructs the logger (whose own writer is started as a task).
void LogTaskLine(const char* format, const std::string& task, std::size_t count) {
  if (Log::INIT.load()) {
    Log::debugFormat(format, task, count);
  } else {
    if (engine::Engine* current = engine::Engine::CurrentOrNull()) {
      current->GetConsole().Log(CompositeFormat(format, {FormatArg(task), FormatArg(count)}));
    }
  }
}

// The frame in which an engine last drained the queue. Kept per engine, so that a second manager (which the
// facade never makes, but a tool might) cannot run a drain's re-queued actions in the same frame.
struct DrainClock {
  std::uint64_t lastFrame = 0;
};

}  // namespace

void MultiThreadManager::AddAsyncTask(std::shared_ptr<AsyncTask> runnable) {
  if (!runnable) return;
  SharedState& state = State();
  std::size_t before = 0;
  {
    std::lock_guard lock(state.obj);
    before = state.taskList.size();
  }
  LogTaskLine("AddTask:{0}, TaskCount:{1}", runnable->ToString(), before);
  const bool waited = runnable->EndsWithManager();
  {
    std::lock_guard lock(state.obj);
    state.taskList.push_back(runnable);
    if (waited) ++state.waitedThreads;
  }
  try {
    // A detached thread of its own: nothing joins it. The thread holds the task until Run has returned, and
    // lets go of it before it says it has ended, so a task is never destroyed after the manager stopped
    // waiting for it (at exit that would race the process's own clean-up).
    std::thread([task = runnable, waited]() mutable {
      task->Execute();
      task.reset();
      if (waited) {
        SharedState& shared = State();
        std::lock_guard lock(shared.obj);
        --shared.waitedThreads;
        shared.threadEnded.notify_all();
      }
    }).detach();
  } catch (...) {
    std::lock_guard lock(state.obj);
    auto& list = state.taskList;
    if (auto it = std::find(list.begin(), list.end(), runnable); it != list.end()) list.erase(it);
    if (waited) --state.waitedThreads;
    throw;
  }
}

void MultiThreadManager::FinishTask(AsyncTask& runnable) {
  SharedState& state = State();
  std::size_t left = 0;
  std::shared_ptr<AsyncTask> removed;  // let go of outside the lock, in case it is the last owner
  {
    std::lock_guard lock(state.obj);
    auto& list = state.taskList;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.get() == &runnable; });
    if (it != list.end()) {
      removed = std::move(*it);
      list.erase(it);
    }
    left = list.size();
  }
  LogTaskLine("RemoveTask:{0}, TaskCount:{1}", runnable.ToString(), left);
}

void MultiThreadManager::RunOnMainThread(Action action) {
  if (!action) return;
  SharedState& state = State();
  std::lock_guard lock(state.obj);
  state.actions.push_back(std::move(action));
}

std::size_t MultiThreadManager::TaskCount() {
  SharedState& state = State();
  std::lock_guard lock(state.obj);
  return state.taskList.size();
}

void MultiThreadManager::DrainMainThreadActions() {
  SharedState& state = State();
  // The batch is local rather than shared so that a drain started from inside an action cannot clear
  // the batch under the outer drain.
  std::vector<Action> runningActions;
  {
    std::lock_guard lock(state.obj);
    runningActions.swap(state.actions);
  }
  for (Action& action : runningActions) {
    try {
      action();
    } catch (const std::exception& e) {
      Log::error("multi thread update error", e);
    } catch (...) {
      Log::error("multi thread update error", "unknown exception");
    }
    // Let go of what the action holds (a task, a script function) now, on the main thread.
    action = nullptr;
  }
}

void MultiThreadManager::OnUpdate() {
  engine::Engine& engine = GetEngine();
  auto& clock = engine.GetServices().GetOrCreate<DrainClock>([] { return std::make_unique<DrainClock>(); });
  const std::uint64_t frame = engine.GetTime().Frame();
  if (clock.lastFrame == frame) return;
  clock.lastFrame = frame;
  DrainMainThreadActions();
}

void MultiThreadManager::OnDestroy() {
  CloseAllTasks();
  // Closed tasks end within a moment (transfers abort through their progress checks). Waiting for them
  // keeps a task thread from running on while the application, and at exit the process, tears down what
  // it uses; a task that does not end in time is reported and left behind.
  SharedState& state = State();
  std::unique_lock lock(state.obj);
  if (!state.threadEnded.wait_for(lock, std::chrono::seconds(2), [&] { return state.waitedThreads == 0; })) {
    const std::size_t left = state.waitedThreads;
    lock.unlock();
    Log::warnFormat("{0} background task(s) still running at shutdown", left);
  }
}

void MultiThreadManager::CloseAllTasks() {
  SharedState& state = State();
  // A copy taken under the lock: task threads remove themselves from the list while this walk runs.
  std::vector<std::shared_ptr<AsyncTask>> tasks;
  {
    std::lock_guard lock(state.obj);
    tasks = state.taskList;
  }
  for (const auto& task : tasks) {
    try {
      task->Close();
    } catch (const std::exception& e) {
      Log::errorFormat("Close failed for '{0}': {1}", task->ToString(), e.what());
    } catch (...) {
      Log::errorFormat("Close failed for '{0}': {1}", task->ToString(), "unknown exception");
    }
  }
}

}  // namespace CorvaneFramework
