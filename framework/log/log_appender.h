#pragma once

#include "framework/log/log_data.h"

namespace CorvaneFramework {

// Where the logger hands its records. Called from any thread, so implementations do their own locking and
// must not block the caller on file output.
class ILogAppender {
 public:
  virtual ~ILogAppender() = default;
  virtual void Log(LogData logData) = 0;
};

}  // namespace CorvaneFramework
