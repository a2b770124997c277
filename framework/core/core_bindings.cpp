/*
 * Makes the core component classes and the task type known to the script binder under their
 * qualified names. CorvaneManager is registered before TimerManager, which names it as its base.
 * Most entries bind a member directly, while the two that take a script function go through
 * lambdas that pass it on to the timer manager.
 */
#include "framework/core/core_bindings.h"

#include <utility>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "framework/core/async_task.h"
#include "framework/core/corvane_manager.h"
#include "framework/core/delay.h"
#include "framework/core/timer_manager.h"

namespace CorvaneFramework {

void RegisterCoreBindings(bridge::Binder& binder) {
  binder.Class<CorvaneManager, engine::Component>("CorvaneFramework.CorvaneManager");

  // Tasks reach scripts from the classes that start them; these are what every task answers.
  binder.Class<AsyncTask>("CorvaneFramework.AsyncTask")
      .Method("Execute", &AsyncTask::Execute)
      .Method("Close", &AsyncTask::Close)
      .Method("Run", &AsyncTask::Run);

  // A delayTime set by a script counts from the next activation, because OnEnable reads it when it
  // schedules the resume.
  binder.Class<Delay, engine::Component>("CorvaneFramework.Delay").Field("delayTime", &Delay::delayTime);

  binder.Class<TimerManager, CorvaneManager>("CorvaneFramework.TimerManager")
      .Method("StartTimer", &TimerManager::StartTimer)
      .Method("StopTimer", &TimerManager::StopTimer)
      .Method("AddTask", [](TimerManager& timer, bridge::LuaFunction task,
                            float delayTime) { return timer.AddTask(std::move(task), delayTime); })
      .Method("AddRepeatTask",
              [](TimerManager& timer, bridge::LuaFunction task, float delayTime) {
                // The wrapper owns its by-value task, so it can move it on instead of making
                // another copy.
                return timer.AddRepeatTask(std::move(task), delayTime);
              })
      .Method("RemoveTask", &TimerManager::RemoveTask)
      .Method("PauseTask", &TimerManager::PauseTask)
      .Method("ResumeTask", &TimerManager::ResumeTask)
      .Property("Interval", &TimerManager::Interval, &TimerManager::SetInterval);
}

}  // namespace CorvaneFramework
