#pragma once

#include <string>
#include <vector>

#include "framework/log/log.h"
#include "tests/support/recording_appender.h"

namespace corvane_test {

// Collects the logger's records for the life of one test, read back as lines.
class LogCapture : public ScopedLogCapture {
 public:
  using ScopedLogCapture::ScopedLogCapture;

  // "TAG message" lines, with the track after a " | " when there is one.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const CorvaneFramework::LogData& data : Records()) {
      lines.push_back(data.Tag + " " + data.Log + (data.Track ? " | " + *data.Track : std::string()));
    }
    return lines;
  }
};

}  // namespace corvane_test
