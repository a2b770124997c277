// Keeps every record handed to the logger while installed, so a test can look for the texts it expects.
// Header-only: only the tests that already link the logger use it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/log/log.h"
#include "framework/log/log_appender.h"
#include "framework/log/log_data.h"

namespace corvane_test {

// Safe to feed from the logger's worker threads while the test reads it.
class RecordingAppender : public CorvaneFramework::ILogAppender {
 public:
  void Log(CorvaneFramework::LogData logData) override {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(logData));
  }
  std::vector<CorvaneFramework::LogData> Records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }
  // The records so far, leaving none behind.
  std::vector<CorvaneFramework::LogData> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<CorvaneFramework::LogData> records_;
};

// Installs a RecordingAppender at `level` for its own lifetime; afterwards the logger keeps its old level and
// gets a fresh appender, so nothing a later test logs lands in this one's records.
class ScopedLogCapture {
 public:
  explicit ScopedLogCapture(int level = CorvaneFramework::Log::INFO)
      : appender_(std::make_shared<RecordingAppender>()),
        previousLevel_(CorvaneFramework::Log::Instance().GetLogLevel()) {
    CorvaneFramework::Log::Instance().SetLogLevel(level);
    CorvaneFramework::Log::Instance().SetLogAppender(appender_);
  }
  ~ScopedLogCapture() {
    CorvaneFramework::Log::Instance().SetLogLevel(previousLevel_);
    CorvaneFramework::Log::Instance().SetLogAppender(std::make_shared<RecordingAppender>());
  }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  std::vector<CorvaneFramework::LogData> Records() const { return appender_->Records(); }
  void Clear() { appender_->Clear(); }

 private:
  std::shared_ptr<RecordingAppender> appender_;
  int previousLevel_;
};

}  // namespace corvane_test
