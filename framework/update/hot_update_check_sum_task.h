#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/lua_function.h"
#include "framework/core/async_task.h"

namespace CorvaneFramework {

// Verifies, on a thread of its own, that every file a difference file lists lies in the update folder
// with the listed MD5. The script's function is called once per frame while it runs and once after it
// ended; the script reads Progress, Status, Error and TotalFileNum inside it.
//
// The worker writes its results under a lock; before each call of the function the main thread takes one
// consistent copy of them, and the properties read that copy. So exactly one call sees the final Status,
// and a call never sees Progress from one moment and Status from another.
class HotUpdateCheckSumTask : public AsyncTask {
 public:
  using Callback = std::function<void()>;

  HotUpdateCheckSumTask(std::string diffFilePath, std::string updatePath, Callback callback);

  // Hands the task to the background-task manager and starts the progress pump. A second Start does
  // nothing.
  void Start();
  void Run() override;
  // Raises the stop flag; the verification runs to its end regardless.
  void Close() override { isStop = true; }

  int Progress() const { return seen_.progress; }
  int Status() const { return seen_.status; }
  const std::string& Error() const { return seen_.error; }
  void Error(std::string error);
  int TotalFileNum() const { return seen_.total; }
  // Copies the worker's results into what the properties read; the pump does it before each call.
  void Publish();

  std::string diffFilePath;
  std::string updatePath;
  Callback callback;
  std::atomic<bool> isStop{false};

 private:
  struct Results {
    int progress = 0;
    int status = 0;
    int total = 0;
    std::string error;
  };
  void Pump();
  void Finish(int status, std::string error);
  bool Verify();

  mutable std::mutex mutex_;
  Results live_;  // the worker's, under mutex_
  Results seen_;  // the main thread's copy
  std::atomic<bool> started_{false};
};

// Script entry point: a task whose callback calls `callback` with no arguments, already started.
class HotUpdateUtil {
 public:
  static std::shared_ptr<HotUpdateCheckSumTask> HotUpdateCheckSum(const std::string& diffFilePath,
                                                                  const std::string& updatePath,
                                                                  bridge::LuaFunction callback);
};

}  // namespace CorvaneFramework
