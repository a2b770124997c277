#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/core/async_task.h"
#include "framework/core/task_status.h"
#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

// What downloads and uploads share: the state scripts read while the task runs (numbers as atomics, texts
// under the lock, `Status` stored last) and the per-frame pump of TaskStatus.
class ProgressTask : public AsyncTask {
 public:
  using Callback = std::function<void()>;

  float Progress() const { return progress_.load(); }
  int Status() const { return status_.Get(); }
  int HttpStatusCode() const { return httpStatusCode_.load(); }
  std::string Error() const;
  void SetError(const std::string& error);
  std::int64_t TotalLength() const { return totalLength_.load(); }
  void SetTotalLength(std::int64_t length) { totalLength_ = length; }
  std::string TotalLengthString() const { return std::to_string(totalLength_.load()); }

  void SetProxy(const std::string& ip, int port);
  const std::string& Url() const { return url_; }

 protected:
  ProgressTask(std::string url, int timeout, Callback callback);

  // Main thread: hands the task to the background-task manager and, when there is a callback, starts the
  // pump, which takes the callback over (it is then released on the main thread). `refusal` non-empty ends
  // the task at once with that error instead of running it. Returns false when a run is already going.
  bool StartTask(const std::string& refusal = "");
  // Worker: the end of a run. `Status` is stored last.
  void Finish(int status, int httpStatusCode, const std::string& error);
  void SetProgress(float progress) { progress_ = progress; }
  Proxy GetProxy() const;
  int Timeout() const { return timeout_; }
  // Cleared when a run ends (also when it ended at Start).
  virtual void RunEnded() {}

  std::atomic<bool> running_{false};

 private:
  const std::string url_;
  const int timeout_;
  Callback callback_;        // main thread only: set at creation, moved into the pump at Start
  mutable std::mutex lock_;  // guards error_ and proxy_
  std::string error_;
  Proxy proxy_;
  std::atomic<float> progress_{0};
  TaskStatus status_;
  std::atomic<int> httpStatusCode_{0};
  std::atomic<std::int64_t> totalLength_{0};
};

}  // namespace CorvaneFramework
