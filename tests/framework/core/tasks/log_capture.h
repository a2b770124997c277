// Collects the logger's records for the duration of a test and gives the previous appender back after.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/log/log.h"
#include "tests/support/recording_appender.h"

namespace tasks_test {

using CapturingAppender = corvane_test::RecordingAppender;

class LogCapture {
 public:
  explicit LogCapture(int level = CorvaneFramework::Log::INFO)
      : appender_(std::make_shared<CapturingAppender>()), previousLevel_(Log().GetLogLevel()) {
    Log().SetLogLevel(level);
    Log().SetLogAppender(appender_);
  }
  ~LogCapture() {
    Log().SetLogLevel(previousLevel_);
    Log().SetLogAppender(std::make_shared<CapturingAppender>());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CorvaneFramework::LogData> Records() const { return appender_->Records(); }

  // Records of this level word ("ERROR", "DEBUG", ...) whose message starts with `prefix`.
  std::vector<CorvaneFramework::LogData> Find(std::string_view tag, std::string_view prefix) const {
    std::vector<CorvaneFramework::LogData> found;
    for (auto& r : Records()) {
      if (r.Tag == tag && std::string_view(r.Log).starts_with(prefix)) found.push_back(r);
    }
    return found;
  }

  // Waits (polling) until `count` such records exist; false after a generous timeout.
  bool WaitFor(std::string_view tag, std::string_view prefix, std::size_t count = 1) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Find(tag, prefix).size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  static CorvaneFramework::Log& Log() { return CorvaneFramework::Log::Instance(); }
  std::shared_ptr<CapturingAppender> appender_;
  int previousLevel_;
};

}  // namespace tasks_test
