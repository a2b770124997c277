// An engine per test on a folder of its own, stepped in frames of 0.25 s (exact in binary, so particle
// and animation times add up without drift).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "tests/support/temp_dir.h"

namespace engine_fx_test {

class FxEngineTest : public ::testing::Test {
 protected:
  FxEngineTest() {
    engine::EngineConfig config;
    config.paths = {dir_.path(), dir_.path(), dir_.path()};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(0.25f);
  }
  engine::Engine& Engine() { return *engine_; }

 private:
  corvane_test::TempDir dir_{"corvane_fx_test"};
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace engine_fx_test
