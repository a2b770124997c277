#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/async_task.h"
#include "framework/log/log_appender.h"
#include "framework/log/log_file.h"

namespace CorvaneFramework {

enum class Encoding { UTF8 };

// The logger's appender: any thread hands it records, a background task of its own writes them to
// "game.log" in the "Log" folder of the persistent directory, one batch per wake-up, flushed per batch.
// The task starts once the background-task manager exists; records handed in before that wait and are
// written when the first later record starts it. Must be owned by a std::shared_ptr (use Create).
//
// Lock: lockObj guards waitList, stopFlag and the writer's state; it is never held during file output.
class RollingFileAppender : public AsyncTask, public ILogAppender {
 public:
  static constexpr const char* TIME_FORMATER = "yyyy-MM-dd hh:mm:ss,fff";
  static constexpr std::uintmax_t kMaxFileSize = 10485760;

  struct Options {
    std::string logRootPath;  // empty: the persistent directory + "/Log"
    Encoding encoding = Encoding::UTF8;
    bool cleanFiles = false;
    std::uintmax_t maxFileSize = kMaxFileSize;
    // Starts Run on a background thread and says whether it did. Empty: the background-task manager, when
    // it can be found.
    std::function<bool(RollingFileAppender&)> startThread;
  };

  // Open the file at once (a failure to create the folder or the file throws std::system_error) and try
  // to start the writer.
  static std::shared_ptr<RollingFileAppender> Create();
  static std::shared_ptr<RollingFileAppender> Create(Encoding encoding, bool cleanFiles);
  static std::shared_ptr<RollingFileAppender> Create(Options options);

  explicit RollingFileAppender(Options options);
  ~RollingFileAppender() override;

  // Any thread: queues the record (dropped after Close), then starts the writer if it is not running.
  void Log(LogData logData) override;
  // The writing loop, on the writer's thread.
  void Run() override;
  // Stops the writer after it has written every record handed in before this call, and closes the file.
  // Idempotent; safe against a concurrent Run.
  void Close() override;
  std::string ToString() const override { return "CorvaneFramework.RollingFileAppender"; }

  const std::string& logRootPath() const { return logRootPath_; }
  const std::string& filePath() const { return filePath_; }

 private:
  void Init();
  void StartFlushThread();
  bool StartWithTaskManager();
  // Writes one batch; a failure marks the writer failed and drops the batch.
  bool WriteBatch(std::vector<LogData>& batch);

  Options options_;
  std::string logRootPath_;
  std::string filePath_;
  std::unique_ptr<LogFile> file_;  // touched by the writer thread, or by Close when it never started

  std::mutex lockObj;
  std::condition_variable wake_;      // records arrived, or stop
  std::condition_variable finished_;  // the writer has written its last batch
  std::vector<LogData> waitList;
  bool stopFlag = false;
  bool threadStartFlag = false;
  bool starting_ = false;  // a start attempt is under way outside the lock
  bool writerDone_ = false;
  bool failed_ = false;
};

}  // namespace CorvaneFramework
