// One engine per test (directories in a temp folder of its own), the logger listening to it, and every
// record and console message of the test collected.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "framework/log/log.h"
#include "tests/support/recording_appender.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework::testing {

using CaptureAppender = corvane_test::RecordingAppender;

struct ConsoleLine {
  engine::MessageType type;
  std::string text;
  bool operator==(const ConsoleLine&) const = default;
};

class LogEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(0.02f);
  }
  // Console messages of the test that the logger wrote (exceptions and asserts a test raised excluded).
  std::vector<ConsoleLine> TakeConsole();

  corvane_test::TempDir temp_{"corvane_logengine"};
  std::filesystem::path dir_ = temp_.path();
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<CaptureAppender> capture_ = std::make_shared<CaptureAppender>();

 private:
  std::mutex consoleLock_;
  std::vector<ConsoleLine> console_;
  engine::SubscriberId subscription_ = 0;
};

}  // namespace CorvaneFramework::testing
