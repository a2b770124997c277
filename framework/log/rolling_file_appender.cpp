#include "framework/log/rolling_file_appender.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "framework/core/multi_thread_manager.h"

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
  Init();
}

RollingFileAppender::~RollingFileAppender() = default;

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
  file_ = std::make_unique<LogFile>(filePath_, options_.maxFileSize);
}

void RollingFileAppender::Log(LogData logData) {
  bool wake = false;
  bool tryStart = false;
  {
    std::lock_guard lock(lockObj);
    if (stopFlag || failed_) return;
    // The writer only ever waits on an empty list, so only the first record of a batch needs to wake it.
    wake = waitList.empty();
    waitList.push_back(std::move(logData));
    tryStart = !threadStartFlag && !starting_;
  }
  if (wake) wake_.notify_one();
  if (tryStart) StartFlushThread();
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

bool RollingFileAppender::WriteBatch(std::vector<LogData>& batch) {
  try {
    file_->WriteBatch(batch);
    return true;
  } catch (...) {
    std::lock_guard lock(lockObj);
    failed_ = true;
    waitList.clear();
    throw;
  }
}

void RollingFileAppender::Run() {
  std::vector<LogData> writeList;
  try {
    for (;;) {
      bool stop = false;
      {
        std::unique_lock lock(lockObj);
        wake_.wait(lock, [&] { return !waitList.empty() || stopFlag; });
        // The batch leaves its emptied storage behind for the producers to refill.
        writeList.swap(waitList);
        stop = stopFlag;
      }
      if (!writeList.empty()) WriteBatch(writeList);
      writeList.clear();
      if (stop) break;
    }
  } catch (...) {
    file_->Close();
    {
      std::lock_guard lock(lockObj);
      writerDone_ = true;
    }
    finished_.notify_all();
    throw;  // ends the task; the task manager reports it
  }
  file_->Close();
  {
    std::lock_guard lock(lockObj);
    writerDone_ = true;
  }
  finished_.notify_all();
}

void RollingFileAppender::Close() {
  std::vector<LogData> rest;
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
    if (writerDone_ || failed_) return;
    writerDone_ = true;
    rest.swap(waitList);
  }
  // The writer never started: write what waited for it here.
  try {
    if (!rest.empty()) file_->WriteBatch(rest);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "log write failed for '%s': %s\n", filePath_.c_str(), e.what());
  }
  file_->Close();
}

}  // namespace CorvaneFramework
