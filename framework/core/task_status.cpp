#include "framework/core/task_status.h"

#include <utility>

#include "framework/core/multi_thread_manager.h"

namespace CorvaneFramework {

void TaskStatus::Pump(std::shared_ptr<void> owner, Callback callback) {
  if (!callback) return;
  pumping_ = true;
  shown_ = 0;
  Step(this, std::move(owner), std::make_shared<Callback>(std::move(callback)));
}

void TaskStatus::Step(TaskStatus* self, std::shared_ptr<void> owner, std::shared_ptr<Callback> callback) {
  MultiThreadManager::RunOnMainThread([self, owner = std::move(owner), callback = std::move(callback)] {
    const int status = self->Live();
    self->shown_ = status;
    if (status == 0) {
      // Queued before the call, so a callback that throws does not end the polling.
      Step(self, owner, callback);
      (*callback)();
      return;
    }
    self->pumping_ = false;
    // The last call: the callback leaves the pump here, on the main thread.
    Callback last = std::move(*callback);
    *callback = nullptr;
    last();
  });
}

}  // namespace CorvaneFramework
