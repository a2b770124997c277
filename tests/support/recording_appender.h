// Keeps every record handed to the logger while installed, so a test can look for the texts it expects.
// Header-only: only the tests that already link the logger use it.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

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

}  // namespace corvane_test
