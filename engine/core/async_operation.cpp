/*
 * Queues callbacks until the work ends, then runs each once; Fail records its error first and
 * finishes through Complete.
 */
#include "engine/core/async_operation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
  if (!fn) return;
  if (done_) {
    fn(*this);
    return;
  }
  completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
  if (done_) return;
  // Set before the callbacks run, so one registered by them fires at once.
  done_ = true;
  progress_ = 1;
  auto callbacks = std::move(completed_);
  completed_.clear();
  for (auto& fn : callbacks) fn(*this);
}

void AsyncOperation::Fail(std::string error) {
  if (done_) return;
  failed_ = true;
  error_ = std::move(error);
  Complete();
}

}  // namespace engine
