// One engine per test, with its directories in a temp folder of the test's own, driven with a fixed dt.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "tests/support/temp_dir.h"

namespace tasks_test {

class EngineFixture : public testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig config;
    config.paths = {dir_ / "data", dir_ / "data", dir_ / "persistent"};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
    consoleSubscription_ = engine_->GetConsole().Subscribe([this](const engine::ConsoleMessage& m) {
      if (m.type == engine::MessageType::kException) exceptions_.push_back(m.text);
    });
  }
  void TearDown() override {
    engine_->GetConsole().Unsubscribe(consoleSubscription_);
    engine_.reset();
  }

  void Step(int frames = 1, float dt = 0.25f) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }
  engine::Engine& Engine() { return *engine_; }
  // Exception messages the loop reported on the console (main thread only).
  const std::vector<std::string>& Exceptions() const { return exceptions_; }

 private:
  corvane_test::TempDir dir_{"corvane_tasks"};
  std::unique_ptr<engine::Engine> engine_;
  engine::SubscriberId consoleSubscription_ = 0;
  std::vector<std::string> exceptions_;
};

}  // namespace tasks_test
