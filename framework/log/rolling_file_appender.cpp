#include "framework/log/rolling_file_appender.h"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/log/log_console.h"
#include "framework/log/process_drain.h"

namespace CorvaneFramework {
namespace {

constexpr const char* kFileName = "game.log";

// Other log files of the folder, kept unless the appender was asked to clean up; "game.log" never goes.
void DeleteOtherLogFiles(const std::filesystem::path& root) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".log") != std::string::npos && name.find(kFileName) == std::string::npos) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

// What a kept record costs, roughly: its texts and the line around them.
std::size_t RecordBytes(const LogData& record) {
  return record.Log.size() + record.Tag.size() + (record.Track ? record.Track->size() : 0) + 64;
}

bool MustReachTheFile(const LogData& record) {
  return record.Tag == "ERROR" || record.Tag == "FATAL";
}

}  // namespace

std::shared_ptr<RollingFileAppender> RollingFileAppender::Create() {
  return Create(Options{});
}

std::shared_ptr<RollingFileAppender> RollingFileAppender::Create(Encoding encoding, bool cleanFiles) {
  Options options;
  options.encoding = encoding;
  options.cleanFiles = cleanFiles;
  return Create(std::move(options));
}

std::shared_ptr<RollingFileAppender> RollingFileAppender::Create(Options options) {
  auto appender = std::make_shared<RollingFileAppender>(std::move(options));
  appender->StartFlushThread();
  return appender;
}

RollingFileAppender::RollingFileAppender(Options options) : options_(std::move(options)) {
  if (!options_.startThread) {
    options_.startThread = [](RollingFileAppender& self) { return self.StartWithTaskManager(); };
  }
  if (!options_.report) {
    options_.report = [](const std::string& text) { LogConsoleEcho(engine::MessageType::kWarning, text); };
  }
  Init();
  if (options_.drainAtExit) log_drain::Register(this);
}

RollingFileAppender::~RollingFileAppender() {
  log_drain::Unregister(this);
}

void RollingFileAppender::Init() {
  if (options_.logRootPath.empty()) {
    engine::Engine* current = engine::Engine::CurrentOrNull();
    const std::filesystem::path persistent =
        current ? current->GetPaths().persistentPath : engine::Paths::Defaults().persistentPath;
    logRootPath_ = (persistent / "Log").string();
  } else {
    logRootPath_ = options_.logRootPath;
  }
  const std::filesystem::path root(logRootPath_);
  filePath_ = (root / kFileName).string();
  if (options_.cleanFiles && std::filesystem::exists(filePath_)) DeleteOtherLogFiles(root);
  std::filesystem::create_directories(root);  // throws std::filesystem::filesystem_error
  file_ = std::make_unique<LogFile>(filePath_, options_.maxFileSize, options_.write);
  crashFd_.store(file_->fd());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  utcOffset_ = local.tm_gmtoff;
}

void RollingFileAppender::Log(LogData logData) {
  const bool urgent = MustReachTheFile(logData);
  bool wake = false;
  bool tryStart = false;
  {
    std::lock_guard lock(lockObj);
    if (stopFlag) return;
    // The writer only ever waits on an empty list, so only the first record of a batch needs to wake it.
    wake = waitList.empty();
    waitList.push_back(std::move(logData));
    tryStart = !threadStartFlag && !starting_;
  }
  if (urgent) {
    // The record that explains a crash must not still be in memory when the crash comes.
    TakeAndWrite(/*retryNow=*/false);
  } else if (wake) {
    wake_.notify_one();
  }
  if (tryStart) StartFlushThread();
}

void RollingFileAppender::Flush() {
  TakeAndWrite(/*retryNow=*/true);
}

void RollingFileAppender::StartFlushThread() {
  {
    std::lock_guard lock(lockObj);
    if (threadStartFlag || starting_ || stopFlag) return;
    starting_ = true;
  }
  bool started = false;
  try {
    // Outside the lock: starting a task logs, and that record comes back through Log.
    started = options_.startThread(*this);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "log writer start failed for '%s': %s\n", filePath_.c_str(), e.what());
  }
  {
    std::lock_guard lock(lockObj);
    starting_ = false;
    threadStartFlag = started;
  }
  finished_.notify_all();
}

bool RollingFileAppender::StartWithTaskManager() {
  if (MultiThreadMgr() == nullptr) return false;
  MultiThreadManager::AddAsyncTask(shared_from_this());
  return true;
}

std::uint64_t RollingFileAppender::droppedRecords() const {
  std::lock_guard lock(writeLock_);
  return dropped_;
}

void RollingFileAppender::TakeAndWrite(bool retryNow) {
  std::string report;
  {
    std::lock_guard write(writeLock_);
    std::vector<LogData> batch;
    {
      std::lock_guard lock(lockObj);
      batch.swap(waitList);
    }
    if (batch.empty() && backlog_.empty()) return;
    report = WriteLocked(batch, retryNow);
  }
  // Outside the write lock: the report may itself log.
  if (!report.empty()) Report(report);
}

void RollingFileAppender::KeepInBacklog(std::vector<LogData>::iterator first,
                                        std::vector<LogData>::iterator last) {
  for (auto it = first; it != last; ++it) {
    backlogBytes_ += RecordBytes(*it);
    backlog_.push_back(std::move(*it));
  }
  while (backlogBytes_ > options_.backlogLimit && !backlog_.empty()) {
    backlogBytes_ -= RecordBytes(backlog_.front());
    backlog_.pop_front();
    ++dropped_;
  }
}

std::string RollingFileAppender::WriteLocked(std::vector<LogData>& batch, bool retryNow) {
  const auto now = std::chrono::steady_clock::now();
  const bool wasFailing = failing_.load();
  if (wasFailing) {
    KeepInBacklog(batch.begin(), batch.end());
    batch.clear();
    if (!retryNow && now < nextRetry_) return {};
    // The line that tells what was lost comes first, then what was kept, oldest first.
    batch.reserve(backlog_.size() + 1);
    batch.emplace_back(
        fmt::format("log writing resumed after a write failure; {} record(s) dropped", dropped_), "WARN");
    for (LogData& record : backlog_) batch.push_back(std::move(record));
    backlog_.clear();
    backlogBytes_ = 0;
  }
  if (batch.empty()) return {};
  const LogFile::Outcome outcome = file_->Write(batch);
  crashFd_.store(file_->fd());
  std::string report = file_->TakeRollOverFailure();
  if (outcome.error == 0) {
    if (wasFailing) dropped_ = 0;
    failing_.store(false);
    return report;
  }
  std::size_t kept = outcome.whole;
  if (wasFailing) {
    if (kept > 0) dropped_ = 0;             // the count reached the file
    kept = std::max<std::size_t>(kept, 1);  // the count line is made again on the next try
  }
  KeepInBacklog(batch.begin() + static_cast<std::ptrdiff_t>(kept), batch.end());
  nextRetry_ = now + options_.retryInterval;
  failing_.store(true);
  if (wasFailing) return report;
  {
    // The writer may be waiting for records with no time limit; from now on it must wake to retry. Taking
    // the lock orders this after its last look at the flag, so the wake-up cannot fall between the two.
    std::lock_guard lock(lockObj);
  }
  wake_.notify_all();
  const std::string failure = outcome.reason + "; keeping later records and trying again";
  return report.empty() ? failure : report + "\n" + failure;
}

void RollingFileAppender::Report(const std::string& text) {
  try {
    options_.report(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s (%s)\n", text.c_str(), e.what());
  }
}

void RollingFileAppender::Run() {
  try {
    for (;;) {
      bool stop = false;
      {
        std::unique_lock lock(lockObj);
        auto ready = [&] { return !waitList.empty() || stopFlag; };
        if (failing_.load()) {
          // Wakes for new records too, so that the backlog, not waitList, is what grows and is bounded.
          std::chrono::steady_clock::time_point retry;
          {
            lock.unlock();
            {
              std::lock_guard write(writeLock_);
              retry = nextRetry_;
            }
            lock.lock();
          }
          wake_.wait_until(lock, retry, ready);
        } else {
          wake_.wait(lock, [&] { return ready() || failing_.load(); });
        }
        stop = stopFlag;
      }
      TakeAndWrite(/*retryNow=*/stop);
      if (stop) break;
    }
  } catch (...) {
    FinishWriter();
    throw;  // ends the task; the task manager reports it
  }
  FinishWriter();
}

void RollingFileAppender::FinishWriter() {
  {
    std::lock_guard write(writeLock_);
    if (!backlog_.empty() || dropped_ > 0) {
      std::fprintf(stderr, "log closed for '%s' with %zu record(s) unwritten and %llu dropped\n",
                   filePath_.c_str(), backlog_.size(), static_cast<unsigned long long>(dropped_));
    }
    crashFd_.store(-1);
    file_->Close();
  }
  {
    std::lock_guard lock(lockObj);
    writerDone_ = true;
  }
  finished_.notify_all();
}

void RollingFileAppender::Close() {
  {
    std::unique_lock lock(lockObj);
    stopFlag = true;
    wake_.notify_all();
    finished_.wait(lock, [&] { return !starting_; });
    if (threadStartFlag) {
      // The writer drains what was handed in before the stop and closes the file itself.
      finished_.wait(lock, [&] { return writerDone_; });
      return;
    }
    if (writerDone_) return;
  }
  // The writer never started: write what waited for it here.
  TakeAndWrite(/*retryNow=*/true);
  FinishWriter();
}

}  // namespace CorvaneFramework
