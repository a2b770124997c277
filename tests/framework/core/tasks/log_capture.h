// Collects the logger's records for the duration of a test, with the look-ups the task tests need.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/log/log.h"
#include "tests/support/recording_appender.h"

namespace tasks_test {

using CapturingAppender = corvane_test::RecordingAppender;

class LogCapture : public corvane_test::ScopedLogCapture {
 public:
  using ScopedLogCapture::ScopedLogCapture;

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
};

}  // namespace tasks_test
