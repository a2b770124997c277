#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/log/log.h"

namespace corvane_test {

// Collects the logger's records for the life of one test, then gives the logger a discarding appender.
class LogCapture {
 public:
  explicit LogCapture(int level = CorvaneFramework::Log::INFO) : m_sink(std::make_shared<Sink>()) {
    auto& log = CorvaneFramework::Log::Instance();
    m_oldLevel = log.GetLogLevel();
    log.SetLogLevel(level);
    log.SetLogAppender(m_sink);
  }
  ~LogCapture() {
    auto& log = CorvaneFramework::Log::Instance();
    log.SetLogLevel(m_oldLevel);
    log.SetLogAppender(std::make_shared<Sink>());
  }

  // "TAG message" lines, with the track after a " | " when there is one.
  std::vector<std::string> Lines() const {
    std::lock_guard guard(m_sink->lock);
    return m_sink->lines;
  }

 private:
  struct Sink : CorvaneFramework::ILogAppender {
    void Log(CorvaneFramework::LogData data) override {
      std::lock_guard guard(lock);
      lines.push_back(data.Tag + " " + data.Log + (data.Track ? " | " + *data.Track : std::string()));
    }
    mutable std::mutex lock;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Sink> m_sink;
  int m_oldLevel;
};

}  // namespace corvane_test
