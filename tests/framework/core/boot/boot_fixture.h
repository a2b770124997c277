#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/boot/game_manager.h"
#include "framework/core/boot/start_up_command.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/noti_const.h"
#include "framework/io/file_utils.h"
#include "framework/update/version.h"
#include "tests/framework/core/boot/fresh_boot_state.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework::testing {

// One engine per test with its own packaged and persistent folders, the process-wide framework state
// (manager map, start-up command, once-only flags, search paths) put back as a fresh process has it, and
// the console recorded.
class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    packaged_ = root_ / "data";
    persistent_ = root_ / "persistent";
    std::filesystem::create_directories(packaged_);
    std::filesystem::create_directories(persistent_);

    engine::EngineConfig config;
    config.paths.dataPath = packaged_;
    config.paths.packagedPath = packaged_;
    config.paths.persistentPath = persistent_;
    config.screenWidth = screenWidth_;
    config.screenHeight = screenHeight_;
    engine_ = std::make_unique<engine::Engine>(config);
    // A phone's display: its native mode is the only one it lists.
    engine_->GetScreen().SetSupportedResolutions({{screenWidth_, screenHeight_, 60}});
    subscriber_ = engine_->GetConsole().Subscribe([this](const engine::ConsoleMessage& message) {
      std::lock_guard lock(consoleLock_);
      console_.push_back(message.text);
    });

    // The entry script the Lua host runs once resources are initialised, stored as the packer names it
    // (left unencrypted: the loader runs such a script after logging that it did not decrypt).
    std::ofstream(packaged_ / FileUtils::Md5Path("Main.lua", ".ast")) << "Engine.Console.Log('Main.lua ran')";

    ResetBootState();
  }

  void TearDown() override {
    engine_->GetConsole().Unsubscribe(subscriber_);
    engine_.reset();
    Facade::ClearManagers();
    FileUtils::ResetState();
  }

  // The manager host as the start scene has it, for tests that skip the boot component.
  engine::SceneObject* MakeHost() { return engine::SceneObject::Create("GameManager"); }

  void Step(int frames = 1, float dt = 0.016f) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }

  bool ConsoleHas(const std::string& text) {
    std::lock_guard lock(consoleLock_);
    for (const std::string& line : console_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> Console() {
    std::lock_guard lock(consoleLock_);
    return console_;
  }

  int screenWidth_ = 1080;
  int screenHeight_ = 2340;
  corvane_test::TempDir root_{"core-boot"};
  std::filesystem::path packaged_, persistent_;
  std::unique_ptr<engine::Engine> engine_;
  engine::SubscriberId subscriber_ = 0;
  std::mutex consoleLock_;
  std::vector<std::string> console_;
};

}  // namespace CorvaneFramework::testing
