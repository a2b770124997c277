// Progress of work that completes over several frames (scene loads, bundle loads, ...).
// Main thread only. Routines can wait for one with `co_await WaitFor(op)`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;

  bool IsDone() const { return done_; }
  float Progress() const { return progress_; }
  // Done without the result it promised; Error() tells why.
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

  // Called once when the operation completes (at once when it already has).
  void OnCompleted(std::function<void(AsyncOperation&)> fn);

  // For the code doing the work.
  void SetProgress(float progress) { progress_ = progress; }
  void Complete();
  void Fail(std::string error);

 private:
  bool done_ = false;
  bool failed_ = false;
  float progress_ = 0;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
