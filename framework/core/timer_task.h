#pragma once

#include <functional>

namespace CorvaneFramework {

// One action of the timer manager: counted down by the timer's interval at every run, run when its time is
// up, then either re-armed (repeat) or marked done and dropped by the manager at its next run.
class TimerTask {
 public:
  using Action = std::function<void()>;

  TimerTask(Action task, float countTime);
  TimerTask(Action task, float countTime, bool repeat);

  // Counts the task down by dt and runs it when its time is up. An action that throws is logged
  // ("execute task error") and the task is re-armed or marked done all the same.
  void Tick(float dt);

  // Set once a one-shot task has run; the manager then removes it.
  bool Done() const { return done_; }
  void SetDone(bool value) { done_ = value; }
  // A stopped task is skipped by the timer: neither counted down nor run.
  bool Stop() const { return stop_; }
  void SetStop(bool value) { stop_ = value; }

  float countTime;  // the delay, and the period of a repeating task
  Action task;
  float cd;  // time left until the next run
  bool repeat;

 private:
  bool done_ = false;
  bool stop_ = false;
};

}  // namespace CorvaneFramework
