// A packed game started by the bridge's client host with this loader: the support script and every
// game script come from the packed folder, decrypted, and the frame events reach the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/lua_client.h"
#include "bridge/lua_state.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/lua/corvane_lua_file_utils.h"
#include "tests/framework/lua/loader/loader_fixture.h"
#include "tools/pack/scripts/support_scripts.h"

namespace CorvaneFramework {
namespace {

// Swaps in the loader under test; the unique_ptr hands its ownership to the client host.
class PackedClient : public bridge::LuaClient {
 protected:
  std::unique_ptr<bridge::ScriptLoader> InitLoader() override {
    return std::make_unique<CorvaneLuaFileUtils>();
  }
};

TEST(PackedGameTest, ClientHostRunsThePackedSupportScriptAndGame) {
  testing::LoaderFixture fixture;
  std::vector<std::pair<std::string, std::string>> sources = {
      {"Main.lua", R"(local util = require "game.util"
frames = 0
FrameEvents.Update:Add(function(dt) frames = frames + 1 end)
label = util.label(7)
)"},
      {"game/util.lua", "return { label = function(n) return 'level ' .. n end }\n"},
  };
  // The client's loader finds scripts in the packed folder, so the support scripts are packed next
  // to the game's own.
  for (const auto& extra : corvane::pack::SupportScripts())
    sources.emplace_back(extra.logicalName, extra.source);
  fixture.Pack(sources);

  engine::EngineConfig config;
  config.paths = {};
  config.persistentSettings = false;
  engine::Engine engine(config);
  std::vector<std::string> warnings;
  // Subscribed before the client is created, so that warnings and errors raised during its startup
  // are collected too.
  engine.GetConsole().Subscribe([&](const engine::ConsoleMessage& m) {
    if (m.type != engine::MessageType::kLog) warnings.push_back(m.text);
  });

  auto* host = engine::SceneObject::Create("GameManager");
  auto* client = host->AddComponent<PackedClient>();
  // AddComponent has already brought up the Lua state by this point; the calls below need it,
  // hence the assert.
  ASSERT_NE(client->GetState(), nullptr);
  client->OnLoadFinished();
  // Each step should fire FrameEvents.Update once, taking the script's `frames` from 0 to 3.
  for (int i = 0; i < 3; ++i) engine.GetLoop().Step(0.016f);

  EXPECT_EQ(client->GetState()->GetGlobal("label").String(), "level 7");
  EXPECT_EQ(client->GetState()->GetGlobal("frames").Number(), 3);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_TRUE(fixture.Log().Lines("ERROR").empty());
  EXPECT_TRUE(fixture.Log().Lines("WARN").empty());
}

}  // namespace
}  // namespace CorvaneFramework
