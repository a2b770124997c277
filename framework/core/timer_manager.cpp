/*
 * Keeps timed tasks in a map ordered by id and counts them down once per scheduled run. While a
 * run walks the map, additions and removals made by task actions are parked in side lists, and
 * they are applied when the walk ends. Lookups and the task count consult those lists too, so
 * callers see their changes immediately.
 */
#include "framework/core/timer_manager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace CorvaneFramework {

void TimerManager::OnStart() {
  StartTimer(static_cast<float>(AppConst::TimerInterval));
}

void TimerManager::StartTimer(float value) {
  // Written as a negation so that NaN is refused too. The check comes before StopTimer, so a
  // refused value leaves a running timer and its interval untouched.
  if (!(value > 0)) throw std::invalid_argument("StartTimer failed: the interval must be greater than 0");
  StopTimer();
  interval = value;
  timerCall_ = ScheduleRepeating(value, value, [this] { Run(); });
  timerRunning_ = true;
}

void TimerManager::StopTimer() {
  if (timerRunning_) CancelCall(timerCall_);
  timerRunning_ = false;
}

int TimerManager::AddTask(Action task, float delayTime) {
  return Add(std::move(task), delayTime, false);
}

int TimerManager::AddRepeatTask(Action task, float delayTime) {
  return Add(std::move(task), delayTime, true);
}

int TimerManager::Add(Action task, float delayTime, bool repeat) {
  const int id = idGen++;
  auto& target = walking_ ? addedDuringWalk_ : taskMap;
  target.emplace(id, TimerTask(std::move(task), delayTime, repeat));
  return id;
}

void TimerManager::RemoveTask(int taskId) {
  if (walking_) {
    // A task added in this same walk is not being iterated and can be erased at once. One in the
    // main map is only noted, and only once per id, because TaskCount subtracts the length of this
    // list.
    if (addedDuringWalk_.erase(taskId) == 0 && taskMap.contains(taskId) && !RemovedDuringWalk(taskId)) {
      removedDuringWalk_.push_back(taskId);
    }
    return;
  }
  taskMap.erase(taskId);
}

void TimerManager::PauseTask(int taskId) {
  if (TimerTask* task = Find(taskId)) task->SetStop(true);
}

void TimerManager::ResumeTask(int taskId) {
  if (TimerTask* task = Find(taskId)) task->SetStop(false);
}

const TimerTask* TimerManager::GetTask(int taskId) const {
  return const_cast<TimerManager*>(this)->Find(taskId);
}

std::size_t TimerManager::TaskCount() const {
  // Removed tasks stay in the map until the walk ends: with 3 in the map, 1 added and 1 removed,
  // the result is 3 + 1 - 1 = 3.
  return taskMap.size() + addedDuringWalk_.size() - removedDuringWalk_.size();
}

TimerTask* TimerManager::Find(int taskId) {
  if (auto it = taskMap.find(taskId); it != taskMap.end()) {
    return RemovedDuringWalk(taskId) ? nullptr : &it->second;
  }
  if (auto it = addedDuringWalk_.find(taskId); it != addedDuringWalk_.end()) return &it->second;
  return nullptr;
}

bool TimerManager::RemovedDuringWalk(int taskId) const {
  return std::find(removedDuringWalk_.begin(), removedDuringWalk_.end(), taskId) != removedDuringWalk_.end();
}

void TimerManager::Run() {
  // A run started from inside a timer action would walk the map that the outer run is walking.
  if (walking_ || taskMap.empty()) return;
  walking_ = true;
  // Applying the changes in a destructor also covers an action that throws; otherwise walking_
  // would stay true and every later run would return at once.
  struct WalkEnd {
    TimerManager& self;
    ~WalkEnd() { self.ApplyWalkChanges(); }
  } walkEnd{*this};
  for (auto& [id, task] : taskMap) {
    if (RemovedDuringWalk(id)) continue;
    // Tested before the stop flag, so a finished task leaves the map even if it is paused.
    if (task.Done()) {
      doneTaskList.push_back(id);
      continue;
    }
    if (task.Stop()) continue;
    task.Tick(interval);
  }
}

void TimerManager::ApplyWalkChanges() {
  // Cleared first, so from here on additions and removals go straight to the map.
  walking_ = false;
  for (int id : doneTaskList) taskMap.erase(id);
  doneTaskList.clear();
  for (int id : removedDuringWalk_) taskMap.erase(id);
  removedDuringWalk_.clear();
  // Ids are unique, so every parked task moves over and is first counted down in the next run.
  taskMap.merge(addedDuringWalk_);
  addedDuringWalk_.clear();
}

}  // namespace CorvaneFramework
