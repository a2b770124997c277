// The real boot in-process: a packed data folder, the start scene with every manager, the frame loop at a
// fixed step, and what the logger and the console received.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "framework/log/log_appender.h"
#include "framework/lua/lua_manager.h"
#include "tests/support/recording_appender.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework::testing {

class RecordedLog : public corvane_test::RecordingAppender {
 public:
  // Texts (with their tracks) of the records of one tag ("ERROR", "WARN", "INFO").
  std::vector<std::string> Lines(const std::string& tag) const;
  // How many records of that tag contain `text`.
  int Count(const std::string& tag, const std::string& text) const;
};

struct PackFlags {
  bool encrypted = true;
  bool source = false;
};

class LuaHost {
 public:
  static constexpr float kDt = 0.016f;
  using Sources = std::vector<std::pair<std::string, std::string>>;

  LuaHost();
  ~LuaHost();
  LuaHost(const LuaHost&) = delete;
  LuaHost& operator=(const LuaHost&) = delete;

  // Packs the scripts (logical name -> text) with the bridge's support script into the data folder.
  void Pack(const Sources& sources, PackFlags flags = {});
  // Stores raw bytes under the name the packer would give the script.
  void WriteStored(const std::string& logicalName, const std::string& bytes);

  // Loads the start scene and runs frames until the Lua host has run the entry script (at most `frames`).
  void Boot(int frames = 120);
  void Step(int frames = 1);

  LuaManager* Lua() const;
  // Runs code in the game's state; its results as text ("nil" for nil).
  std::vector<std::string> Eval(const std::string& code);

  const std::filesystem::path& Data() const { return data_; }
  RecordedLog& Log() { return *log_; }
  engine::Engine& Engine() { return *engine_; }
  // Console messages of one type.
  std::vector<std::string> Console(engine::MessageType type);

 private:
  corvane_test::TempDir root_{"corvane-luahost"};
  std::filesystem::path data_, persistent_;
  std::shared_ptr<RecordedLog> log_;
  std::unique_ptr<engine::Engine> engine_;
  engine::SubscriberId subscriber_ = 0;
  std::mutex consoleLock_;
  std::vector<std::pair<engine::MessageType, std::string>> console_;
};

}  // namespace CorvaneFramework::testing
