#pragma once

#include <memory>
#include <string>

namespace CorvaneFramework {

class MultiThreadManager;

// Base of every background task (HTTP requests, downloads, uploads, zip extraction, checksum runs, the log
// writer). A task is always owned through a std::shared_ptr: the task list and the task's own thread each
// hold a reference, so a task stays alive until its Run has returned even when everyone else let go of it.
//
// A concrete task is started by a method of its own (for example Start) that calls
// MultiThreadManager::AddAsyncTask(shared_from_this()) and, when it reports to a script, queues a
// main-thread action that polls its state and re-queues itself while the task is still running.
class AsyncTask : public std::enable_shared_from_this<AsyncTask> {
 public:
  virtual ~AsyncTask() = default;
  AsyncTask(const AsyncTask&) = delete;
  AsyncTask& operator=(const AsyncTask&) = delete;

  // Stops the task and releases its resources. May be called on the main thread while Run is still going
  // (the manager does so at its destruction), so implementations must be safe against their own Run.
  virtual void Close() = 0;

  // The work; runs on the task's own background thread. Tasks catch their own failures and report them
  // through their own state; anything that escapes is logged by Execute and ends only this thread.
  virtual void Run() = 0;

  // Entry point of the task's thread: Run, then remove the task from the manager's task list whether Run
  // returned or failed, then log an escaped failure at error level with the task's name and its text.
  void Execute();

  // The task's text form in the manager's log lines: its full class name with "." between namespaces,
  // for example "CorvaneFramework.HTTPRequest". Derived from the dynamic type unless overridden.
  virtual std::string ToString() const;

  // Whether the manager's destruction waits (briefly) for this task's thread to end. A task that serves the
  // whole process, as the log writer does, says false: it ends with the process, not with the manager.
  virtual bool EndsWithManager() const { return true; }

 protected:
  AsyncTask() = default;

  // The background-task manager, looked up through the facade under "MultiThreadManager" on every access;
  // null before the manager exists or after it was removed.
  MultiThreadManager* MultiThreadMgr() const;
};

}  // namespace CorvaneFramework
