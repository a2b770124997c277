#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "framework/core/async_task.h"
#include "framework/core/task_status.h"

namespace CorvaneFramework {

// Extracts one zip archive into a folder on a thread of its own, entry by entry in the archive's index
// order, reporting to a callback once per frame. An entry is written only where its resolved path lies
// inside the output folder (a name with "..", an absolute name, or a symbolic link already in the tree
// cannot redirect it), and only as a plain file or folder, never as a link.
class ZipFile : public AsyncTask {
 public:
  using Callback = std::function<void()>;

  ZipFile(std::string filePath, std::string outputPath, Callback callback);

  // Main thread: starts the extraction and the per-frame callback.
  void UnCompress();
  // Stops after the current entry; the task then ends with Status -1 and "UnCompress stopped for
  // '<archive>'", so a half-extracted update never reads as done.
  void Close() override;
  void Run() override;

  float Progress() const { return progress_.load(); }
  int Status() const { return status_.Get(); }
  std::string Error() const;
  void SetError(const std::string& error);
  std::int64_t TotalFileNum() const { return totalFileNum_.load(); }

  const std::string& FilePath() const { return filePath_; }
  const std::string& OutputPath() const { return outputPath_; }

 private:
  void Extract();
  void Finish(int status, const std::string& error);

  const std::string filePath_;
  const std::string outputPath_;
  Callback callback_;  // main thread only; moved into the pump at UnCompress
  std::atomic<bool> isStop_{false};
  std::atomic<bool> running_{false};
  std::atomic<std::int64_t> uncompressFileLen_{0};
  std::atomic<std::int64_t> totalFileNum_{0};
  std::atomic<float> progress_{0};
  TaskStatus status_;
  mutable std::mutex lock_;  // guards error_
  std::string error_;
};

}  // namespace CorvaneFramework
