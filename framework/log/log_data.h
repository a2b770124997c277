#pragma once

#include <optional>
#include <string>

namespace CorvaneFramework {

// One log record: the message, the level word it was logged under and an optional second text (a
// caller-supplied trace or an exception's message).
class LogData {
 public:
  LogData() = default;
  LogData(std::string log, std::string tag, std::optional<std::string> track = std::nullopt)
      : Log(std::move(log)), Tag(std::move(tag)), Track(std::move(track)) {}

  std::string Log;
  std::string Tag;
  std::optional<std::string> Track;

  // The message, followed by "\n" and the track when there is one.
  std::string ToString() const;
};

}  // namespace CorvaneFramework
