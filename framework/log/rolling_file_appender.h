#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
// "game.log" in the "Log" folder of the persistent directory, one batch per wake-up. The task starts once
// the background-task manager exists; records handed in before that wait and are written when the first
// later record starts it. Must be owned by a std::shared_ptr (use Create).
//
// Records that explain a failure are not left in memory: an "ERROR" or "FATAL" record is in the file
// (with everything handed in before it) when Log returns. When the file stops taking records (a full
// disk), later ones wait in a bounded backlog, the oldest dropped and counted, and the write is retried
// about once a second; when it works again one line says how many were dropped.
//
// Locks: writeLock_ orders every write to the file and guards the file and the backlog; lockObj guards
// waitList and the stop/start flags and is never held during file output. When both are taken,
// writeLock_ comes first, so a batch taken from waitList is always written before a later one.
class RollingFileAppender : public AsyncTask, public ILogAppender {
 public:
  static constexpr const char* TIME_FORMATER = "yyyy-MM-dd hh:mm:ss,fff";
  static constexpr std::uintmax_t kMaxFileSize = 10485760;
  static constexpr std::size_t kBacklogLimit = std::size_t{8} << 20;

  struct Options {
    std::string logRootPath;  // empty: the persistent directory + "/Log"
    Encoding encoding = Encoding::UTF8;
    bool cleanFiles = false;
    std::uintmax_t maxFileSize = kMaxFileSize;
    // Starts Run on a background thread and says whether it did. Empty: the background-task manager, when
    // it can be found.
    std::function<bool(RollingFileAppender&)> startThread;
    // Bytes of records kept while the file cannot be written; beyond it the oldest are dropped.
    std::size_t backlogLimit = kBacklogLimit;
    std::chrono::milliseconds retryInterval{1000};
    // Where the writer's own trouble is told, once per failing streak (roll-over or write failures).
    // Empty: the engine console as a warning (stderr without an engine).
    std::function<void(const std::string&)> report;
    // Stand-in for write(2) (tests only).
    LogFile::WriteCall write = nullptr;
    // Process exit drains this appender, and a fatal signal writes its queued records before it proceeds.
    // For the logger's own appender; one appender of the process at a time.
    bool drainAtExit = false;
  };

  // Open the file at once (a failure to create the folder or the file throws std::system_error) and try
  // to start the writer.
  static std::shared_ptr<RollingFileAppender> Create();
  static std::shared_ptr<RollingFileAppender> Create(Encoding encoding, bool cleanFiles);
  static std::shared_ptr<RollingFileAppender> Create(Options options);

  explicit RollingFileAppender(Options options);
  ~RollingFileAppender() override;

  // Any thread: queues the record (dropped after Close), then starts the writer if it is not running. An
  // "ERROR" or "FATAL" record is written before this returns.
  void Log(LogData logData) override;
  // Writes, on the calling thread, every record handed in so far.
  void Flush();
  // The writing loop, on the writer's thread.
  void Run() override;
  // Stops the writer after it has written every record handed in before this call, and closes the file.
  // Idempotent; safe against a concurrent Run.
  void Close() override;
  // The writer serves the whole process: it drains at exit, not when the manager goes.
  bool EndsWithManager() const override { return false; }
  std::string ToString() const override { return "CorvaneFramework.RollingFileAppender"; }

  const std::string& logRootPath() const { return logRootPath_; }
  const std::string& filePath() const { return filePath_; }

  // Records dropped so far while the file could not be written (not yet told in the file).
  std::uint64_t droppedRecords() const;

  // From a fatal-signal handler: writes the records still queued with plain write(2), best effort and
  // without waiting for a lock.
  void WriteQueuedForCrash() noexcept;

 private:
  void Init();
  void StartFlushThread();
  bool StartWithTaskManager();
  // Takes what waits and writes it (or keeps it in the backlog while the file fails). `retryNow` tries a
  // failing file even before the retry time.
  void TakeAndWrite(bool retryNow);
  // With writeLock_ held; returns what is to be reported once the lock is released.
  std::string WriteLocked(std::vector<LogData>& batch, bool retryNow);
  void KeepInBacklog(std::vector<LogData>::iterator first, std::vector<LogData>::iterator last);
  void Report(const std::string& text);
  void FinishWriter();

  Options options_;
  std::string logRootPath_;
  std::string filePath_;

  mutable std::mutex writeLock_;
  std::unique_ptr<LogFile> file_;
  std::deque<LogData> backlog_;  // records kept while the file fails, oldest first
  std::size_t backlogBytes_ = 0;
  std::uint64_t dropped_ = 0;
  std::atomic<bool> failing_{false};
  std::chrono::steady_clock::time_point nextRetry_{};
  std::atomic<int> crashFd_{-1};  // the file's descriptor for the fatal-signal path
  long utcOffset_ = 0;            // seconds east of UTC, for times written from a signal handler

  std::mutex lockObj;
  std::condition_variable wake_;      // records arrived, or stop
  std::condition_variable finished_;  // the writer has written its last batch
  std::vector<LogData> waitList;
  bool stopFlag = false;
  bool threadStartFlag = false;
  bool starting_ = false;  // a start attempt is under way outside the lock
  bool writerDone_ = false;
};

}  // namespace CorvaneFramework
