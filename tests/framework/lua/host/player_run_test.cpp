// The real tools end to end: corvane-pack packs a game, corvane-player boots it and plays it headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/framework/lua/host/player_run_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/pack/scripts/script_codec.h"

namespace {
namespace fs = std::filesystem;

using corvane_test::PlayerRunTest;
using corvane_test::ReadText;
using corvane_test::Shell;

TEST_F(PlayerRunTest, PackedEntryScriptRequiresAModuleAndQuitsWithItsCode) {
  Write("Main.lua",
        "local util = require 'game.util'\n"
        "CorvaneFramework.Log.info('util says ' .. util.twice(21))\n"
        "Engine.Application.Quit(util.code)\n");
  Write("game/util.lua", "return { code = 3, twice = function(n) return n * 2 end }\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0) << ReadText(dir_ / "pack.err");
  EXPECT_EQ(Play(), 3) << PlayerErr();
  const std::string log = GameLog();
  EXPECT_NE(log.find("#INFO#util says 42"), std::string::npos) << log;
  EXPECT_EQ(log.find("#ERROR#"), std::string::npos) << log;
}

// Every subsystem's classes reach a real game, not only the ones the Lua host registers itself.
TEST_F(PlayerRunTest, RunningGameSeesBootAndSocketClasses) {
  Write("Main.lua",
        "local pool = CorvaneFramework.AppConst.ByteBufPool\n"
        "assert(pool ~= nil, 'no shared buffer pool')\n"
        "CorvaneFramework.AppConst.ByteBufPool = pool\n"
        "local r = CorvaneFramework.Network.Cluster.Request()\n"
        "r:Initialize(2, 7, 'login', '{}')\n"
        "assert(CorvaneFramework.GameManager ~= nil and View ~= nil, 'boot classes missing')\n"
        "Engine.Application.Quit(r.Length == 51 and 5 or 6)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0) << ReadText(dir_ / "pack.err");
  EXPECT_EQ(Play(), 5) << PlayerErr() << GameLog();
}

// Broken games do not take the player down: it plays its frames out and the log says what went wrong.
TEST_F(PlayerRunTest, BrokenGamesEndNormallyWithTheFailureInGameLog) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expected;
  } cases[] = {
      {"missing script",
       {{"Main.lua", "require 'game.missing'\n"}},
       {"decrypt lua error, fileName:game/missing", "uncatch error", "game.missing"}},
      {"wrong argument type",
       {{"Main.lua", "CorvaneFramework.FileUtils.IsFileExists({})\n"}},
       {"uncatch error", "CorvaneFramework.FileUtils.IsFileExists", "expected string"}},
      {"error in a timer task",
       {{"Main.lua",
         "local t = Engine.SceneObject.Find('GameManager'):GetComponent(CorvaneFramework.TimerManager)\n"
         "t:AddTask(function() error('task blew up') end, 1)\n"}},
       {"task blew up"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "src");
    fs::remove_all(dir_ / "data");
    fs::remove_all(dir_ / "persistent");
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "persistent");
    for (const auto& [name, text] : c.files) Write(name, text);
    ASSERT_EQ(Pack(dir_ / "src"), 0) << c.name;
    EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200"), 0) << c.name << "\n" << PlayerErr();
    const std::string log = GameLog();
    for (const std::string& text : c.expected) {
      EXPECT_NE(log.find(text), std::string::npos) << c.name << ": no '" << text << "' in\n" << log;
    }
  }
}

TEST_F(PlayerRunTest, CorruptEntryScriptIsLoggedAndTheRunEnds) {
  Write("Main.lua", "Engine.Application.Quit(5)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // A damaged tail: decryption fails and the bytes as read do not load.
  {
    std::fstream file(dir_ / "data" / corvane::pack::ScriptFileName("Main.lua"),
                      std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-3, std::ios::end);
    file.write("\x01\x02\x03", 3);
  }
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 100"), 0) << PlayerErr();
  const std::string log = GameLog();
  EXPECT_NE(log.find("decrypt lua error, fileName:Main.lua"), std::string::npos) << log;
  EXPECT_NE(log.find("uncatch error"), std::string::npos) << log;
}

TEST_F(PlayerRunTest, DemoGamePlaysToItsQuit) {
  ASSERT_EQ(Pack(DEMO_SCRIPTS), 0) << ReadText(dir_ / "pack.err");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 600 --fail-on-error"), 0) << PlayerErr();
  const std::string log = GameLog();
  EXPECT_NE(log.find("demo: timer fired"), std::string::npos) << log << PlayerErr();
}

}  // namespace
