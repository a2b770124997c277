#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/log/log.h"
#include "tests/support/recording_appender.h"

namespace corvane_test {

// Collects the logger's records for the life of one test, then gives the logger a discarding appender.
class LogCapture {
 public:
  explicit LogCapture(int level = CorvaneFramework::Log::INFO)
      : m_sink(std::make_shared<RecordingAppender>()) {
    auto& log = CorvaneFramework::Log::Instance();
    m_oldLevel = log.GetLogLevel();
    log.SetLogLevel(level);
    log.SetLogAppender(m_sink);
  }
  ~LogCapture() {
    auto& log = CorvaneFramework::Log::Instance();
    log.SetLogLevel(m_oldLevel);
    log.SetLogAppender(std::make_shared<RecordingAppender>());
  }

  // "TAG message" lines, with the track after a " | " when there is one.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const CorvaneFramework::LogData& data : m_sink->Records()) {
      lines.push_back(data.Tag + " " + data.Log + (data.Track ? " | " + *data.Track : std::string()));
    }
    return lines;
  }

 private:
  std::shared_ptr<RecordingAppender> m_sink;
  int m_oldLevel;
};

}  // namespace corvane_test
