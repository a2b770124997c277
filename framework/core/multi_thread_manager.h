#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "framework/core/async_task.h"
#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Starts background tasks, one thread per task, and runs the actions that any thread queues for the main
// thread, once per frame. The task list, the action queue and their lock are process-wide: every instance
// and every thread share them, so the queue accepts actions (and tasks can start) before a manager exists
// and after it is gone; only the per-frame drain needs a live manager.
//
// Lock: one process-wide mutex guards the task list and the action queue. It is held only for list
// operations, never while a task runs, an action runs, or a task is closed.
class MultiThreadManager : public CorvaneManager {
 public:
  using Action = std::function<void()>;

  // Any thread. Logs "AddTask:{0}, TaskCount:{1}" (debug), adds the task to the task list and starts it on
  // a new detached thread of its own. A null task is ignored. If the thread cannot be created the task is
  // taken off the list again and the std::system_error propagates to the caller.
  static void AddAsyncTask(std::shared_ptr<AsyncTask> runnable);

  // Called by the task's own thread when Run ends: removes it from the task list and logs
  // "RemoveTask:{0}, TaskCount:{1}" (debug). Unknown tasks only log.
  static void FinishTask(AsyncTask& runnable);

  // Any thread. The action runs on the main thread in the next drain, after every action queued before
  // it. An action queued while a drain runs (by that drain's own actions included) waits for the next one.
  static void RunOnMainThread(Action action);

  // Number of tasks started and not yet finished.
  static std::size_t TaskCount();

  // The per-frame drain (main thread): takes the queued actions under the lock, then runs them in queue
  // order outside it. An action that throws is logged at error level "multi thread update error" and the
  // drain goes on with the next one. Called by the manager's per-frame update.
  static void DrainMainThreadActions();

 protected:
  void OnUpdate() override;
  // Asks every task still running to stop, then waits up to 2 s for the threads of those that end with the
  // manager (the log writer does not), so none runs on into the application's teardown.
  void OnDestroy() override;

 private:
  static void CloseAllTasks();
};

}  // namespace CorvaneFramework
