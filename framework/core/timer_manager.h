#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "bridge/lua_function.h"
#include "framework/core/app_const.h"
#include "framework/core/corvane_manager.h"
#include "framework/core/timer_task.h"

namespace CorvaneFramework {

// Delayed and repeating actions on a coarse clock: the manager wakes once per interval (1 s once started)
// and counts every task down by that interval. A task added with delay d fires after ceil(d / interval)
// runs; a one-shot task is marked done in the run in which it fires and leaves the map in the next run.
//
// Tasks added or removed by a timer action while a run walks the map take effect after that walk: an added
// task is first counted down in the next run, a removed one is neither counted down nor run again.
class TimerManager : public CorvaneManager {
 public:
  using Action = TimerTask::Action;

  // Sets the interval (the period and the amount subtracted per run) and runs the timer every `value`
  // seconds of engine time, first after `value` seconds. A timer already running is replaced, never
  // doubled. A value that is not greater than 0 is refused with std::invalid_argument.
  void StartTimer(float value);
  // Cancels the runs; tasks keep their remaining time until the timer is started again.
  void StopTimer();

  // Registers a task and returns its id; ids start at 1 and are never reused.
  int AddTask(Action task, float delayTime);
  int AddRepeatTask(Action task, float delayTime);
  // Script forms: the task owns its reference to the function and releases it when it leaves the map
  // (or with the manager). A function whose state has closed is not called. Defined here so that only the
  // bindings, which link the bridge, pull in its code.
  int AddTask(bridge::LuaFunction task, float delayTime) {
    return AddTask(ScriptAction(std::move(task)), delayTime);
  }
  int AddRepeatTask(bridge::LuaFunction task, float delayTime) {
    return AddRepeatTask(ScriptAction(std::move(task)), delayTime);
  }
  // Unknown ids are ignored.
  void RemoveTask(int taskId);
  // Pausing sets the task's Stop flag (the timer skips it, keeping its remaining time); resuming clears it.
  void PauseTask(int taskId);
  void ResumeTask(int taskId);

  float Interval() const { return interval; }
  void SetInterval(float value) { interval = value; }
  bool IsTimerRunning() const { return timerRunning_; }

  // The task under this id (null when absent or removed), and the number of tasks in the map.
  const TimerTask* GetTask(int taskId) const;
  std::size_t TaskCount() const;

  // One timer run; the engine calls it every interval while the timer runs.
  void Run();

 protected:
  void OnStart() override;

 private:
  static Action ScriptAction(bridge::LuaFunction function) {
    return [function = std::move(function)] { function.Call(); };
  }
  int Add(Action task, float delayTime, bool repeat);
  TimerTask* Find(int taskId);
  bool RemovedDuringWalk(int taskId) const;
  void ApplyWalkChanges();

  float interval = static_cast<float>(AppConst::TimerInterval);
  int idGen = 1;
  std::map<int, TimerTask> taskMap;  // ids grow, so the map's order is the order of addition
  std::vector<int> doneTaskList;

  bool walking_ = false;
  std::map<int, TimerTask> addedDuringWalk_;
  std::vector<int> removedDuringWalk_;
  engine::CallId timerCall_{};
  bool timerRunning_ = false;
};

}  // namespace CorvaneFramework
