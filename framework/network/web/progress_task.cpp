/*
 * Carries a transfer task from its start to its final state. StartTask queues the task or ends it
 * on the spot, and in both cases hands the callback to the status pump. Finish publishes the
 * outcome for readers on other threads.
 */
#include "framework/network/web/progress_task.h"

#include <utility>

#include "framework/core/multi_thread_manager.h"
#include "framework/log/log.h"
#include "framework/network/web/curl_transfer.h"

namespace CorvaneFramework {

ProgressTask::ProgressTask(std::string url, int timeout, Callback callback)
    : url_(std::move(url)), timeout_(timeout), callback_(std::move(callback)) {}

std::string ProgressTask::Error() const {
  std::lock_guard lock(lock_);
  return error_;
}

void ProgressTask::SetError(const std::string& error) {
  std::lock_guard lock(lock_);
  error_ = error;
}

void ProgressTask::SetProxy(const std::string& ip, int port) {
  std::lock_guard lock(lock_);
  proxy_ = {ip, port};
}

Proxy ProgressTask::GetProxy() const {
  std::lock_guard lock(lock_);
  return proxy_;
}

// Status 1 sets the progress to full and ignores `error`; any other status leaves the progress
// where it stopped.
void ProgressTask::Finish(int status, int httpStatusCode, const std::string& error) {
  if (status == 1) progress_ = 1.0f;
  httpStatusCode_ = httpStatusCode;
  if (status != 1) SetError(error);
  status_.Set(status);
}

bool ProgressTask::StartTask(const std::string& refusal) {
  // The exchange tests and sets in one step, so two simultaneous starts cannot both pass.
  if (running_.exchange(true)) {
    Log::warn("Start refused for '" + url_ + "': the task is already running");
    return false;
  }
  EnsureHttpGlobalInit();
  // Needs a task owned by a shared_ptr; otherwise shared_from_this throws.
  auto self = std::static_pointer_cast<ProgressTask>(shared_from_this());
  if (!refusal.empty()) {
    Finish(-1, -1, refusal);
    running_ = false;
    RunEnded();
  } else {
    try {
      MultiThreadManager::AddAsyncTask(self);
    } catch (const std::exception& e) {
      Finish(-1, -1, e.what());
      running_ = false;
      RunEnded();
    }
  }
  // Also reached after a refusal or a failed hand-over.
  status_.Pump(std::move(self), std::move(callback_));
  callback_ = nullptr;
  return true;
}

}  // namespace CorvaneFramework
