/*
 * Boots the framework inside the test process and lets a test drive it frame by frame. The
 * constructor builds an engine over a temporary folder and points the shared logger at a recorder.
 * Pack or WriteStored must fill the data folder before Boot, which loads the start scene and steps
 * until the Lua host has started; Eval then runs code in that state, while Console and the
 * recorded log show what was reported. Logger, managers and file state outlive one fixture, so
 * construction and destruction both reset shared state.
 */
#include "tests/framework/lua/host/host_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "bridge/lua_state.h"
#include "bridge/lua_value.h"
#include "framework/core/boot/boot_bindings.h"
#include "framework/core/boot/game_manager.h"
#include "framework/core/boot/start_scene.h"
#include "framework/core/boot/start_up_command.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/noti_const.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "framework/lua/script_bindings.h"
#include "framework/network/socket/socket_bindings.h"
#include "framework/update/version.h"
#include "tests/framework/core/boot/fresh_boot_state.h"
#include "tests/support/files.h"
#include "tools/pack/scripts/script_codec.h"
#include "tools/pack/scripts/script_packer.h"
#include "tools/pack/scripts/support_scripts.h"

namespace CorvaneFramework::testing {
namespace fs = std::filesystem;

std::vector<std::string> RecordedLog::Lines(const std::string& tag) const {
  std::vector<std::string> lines;
  for (const LogData& record : Records()) {
    if (record.Tag == tag) lines.push_back(record.ToString());
  }
  return lines;
}

int RecordedLog::Count(const std::string& tag, const std::string& text) const {
  int count = 0;
  // Adds one per matching line, so a record that holds the text twice still counts once; an empty
  // text matches every record of the tag.
  for (const std::string& line : Lines(tag)) count += line.find(text) != std::string::npos;
  return count;
}

LuaHost::LuaHost() : log_(std::make_shared<RecordedLog>()) {
  data_ = root_ / "data";
  persistent_ = root_ / "persistent";
  fs::create_directories(data_);
  fs::create_directories(persistent_);

  engine::EngineConfig config;
  config.paths.dataPath = data_;
  config.paths.packagedPath = data_;
  config.paths.persistentPath = persistent_;
  engine_ = std::make_unique<engine::Engine>(config);
  // The callback captures this, so the destructor has to unsubscribe it before console_ is
  // destroyed.
  subscriber_ = engine_->GetConsole().Subscribe([this](const engine::ConsoleMessage& message) {
    std::lock_guard lock(consoleLock_);
    console_.emplace_back(message.type, message.text);
  });

  ResetBootState();
  AddScriptBindings(&RegisterBootBindings);
  AddScriptBindings(&RegisterSocketBindings);
  Log::Instance().SetLogAppender(log_);
  Log::Instance().SetErrorLogCallFunc(nullptr);
  // The logger follows one engine's stream at a time; this test's engine is the one to follow.
  Log::Instance().ListenToEngineLog();
}

LuaHost::~LuaHost() {
  Log::Instance().SetErrorLogCallFunc(nullptr);
  // Needs the engine alive, so it comes before the reset; messages written during shutdown are
  // therefore not recorded.
  engine_->GetConsole().Unsubscribe(subscriber_);
  // Shut down inside the engine, so the Lua host's quit handler still sees it.
  engine_.reset();
  Facade::ClearManagers();
  FileUtils::ResetState();
}

void LuaHost::Pack(const Sources& sources, PackFlags flags) {
  const fs::path src = root_ / "src";
  // Starts from an empty source folder, so a second Pack does not pick up scripts of the first.
  fs::remove_all(src);
  for (const auto& [name, text] : sources) corvane_test::WriteText(src / name, text);
  corvane::pack::ScriptPackOptions options{src, data_, flags.source, !flags.encrypted, false};
  std::vector<std::string> errors;
  auto scripts = corvane::pack::BuildScripts(options, corvane::pack::SupportScripts(), errors);
  // Both steps append to the same list, so the check below covers either; a failed build writes
  // nothing.
  if (errors.empty()) corvane::pack::WriteScripts(data_, scripts, errors);
  if (!errors.empty()) throw std::runtime_error(errors.front());
}

// Bypasses the codec and truncates an existing file, so after Pack it can replace one script with
// arbitrary bytes.
void LuaHost::WriteStored(const std::string& logicalName, const std::string& bytes) {
  std::ofstream(data_ / corvane::pack::ScriptFileName(logicalName), std::ios::binary) << bytes;
}

void LuaHost::Boot(int frames) {
  StartScene::Register(*engine_);
  if (!engine_->GetScenes().Load(StartScene::Name)) throw std::runtime_error("the start scene did not load");
  // Running out of frames is not an error here: a test that needs a started host checks IsStarted
  // itself.
  for (int i = 0; i < frames; ++i) {
    Step();
    LuaManager* lua = Lua();
    if (lua && lua->IsStarted()) return;
  }
}

void LuaHost::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(kDt);
}

LuaManager* LuaHost::Lua() const {
  return CorvaneAppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
}

std::vector<std::string> LuaHost::Eval(const std::string& code) {
  LuaManager* lua = Lua();
  if (!lua || !lua->GetLuaState()) throw std::runtime_error("no Lua state");
  std::vector<std::string> out;
  for (const bridge::LuaValue& value : lua->GetLuaState()->DoString(code, "=eval")) {
    switch (value.GetKind()) {
      case bridge::LuaValue::Kind::Nil:
        out.push_back("nil");
        break;
      case bridge::LuaValue::Kind::Boolean:
        out.push_back(value.Truthy() ? "true" : "false");
        break;
      case bridge::LuaValue::Kind::Number: {
        char buffer[64];
        // Seventeen significant digits let a double survive the trip through text: 3 gives "3",
        // while 0.1 gives "0.10000000000000001".
        std::snprintf(buffer, sizeof buffer, "%.17g", value.Number());
        out.push_back(buffer);
        break;
      }
      default:
        out.push_back(value.String());
    }
  }
  return out;
}

std::vector<std::string> LuaHost::Console(engine::MessageType type) {
  std::lock_guard lock(consoleLock_);
  std::vector<std::string> out;
  for (const auto& [t, text] : console_) {
    if (t == type) out.push_back(text);
  }
  return out;
}

}  // namespace CorvaneFramework::testing
