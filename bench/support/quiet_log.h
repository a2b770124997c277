// Log records dropped, so that a benchmark times its own work and never log output.
#pragma once

#include <memory>

#include "framework/log/log.h"

namespace corvane_bench {

inline void DropLogRecords() {
  class Discard : public CorvaneFramework::ILogAppender {
   public:
    void Log(CorvaneFramework::LogData) override {}
  };
  CorvaneFramework::Log::Instance().SetLogAppender(std::make_shared<Discard>());
}

}  // namespace corvane_bench
