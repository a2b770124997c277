// The real tools end to end: corvane-pack packs a game, corvane-player boots it and plays it headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/io/script_digests.h"
#include "tests/support/files.h"
#include "tests/support/player_run.h"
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
  // Packed elsewhere, without a digest list: only decryption can tell.
  fs::remove(dir_ / "data" / CorvaneFramework::script_digests::ListFileName());
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 100"), 0) << PlayerErr();
  const std::string log = GameLog();
  EXPECT_NE(log.find("decrypt lua error, fileName:Main.lua"), std::string::npos) << log;
  EXPECT_NE(log.find("uncatch error"), std::string::npos) << log;
}

TEST_F(PlayerRunTest, SetResolutionFollowsTheScreenOfTheRun) {
  Write("Main.lua",
        "local gm = Engine.SceneObject.Find('GameManager'):GetComponent(CorvaneFramework.GameManager)\n"
        "gm:SetResolution(720)\n"
        "CorvaneFramework.Log.info('resolution ' .. Engine.Screen.width .. 'x' .. Engine.Screen.height)\n"
        "Engine.Application.Quit(0)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0) << ReadText(dir_ / "pack.err");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 100 --screen 1080x2340"), 0) << PlayerErr();
  EXPECT_NE(GameLog().find("#INFO#resolution 720x1560"), std::string::npos) << GameLog();
}

// A script that never returns is stopped: by a Lua error where the VM can raise one, from outside where it
// is inside compiled code; either way the run fails with 70 and says which frame it was.
TEST_F(PlayerRunTest, AFrameThatRunsPastTheTimeoutIsStopped) {
  struct Case {
    const char* name;
    const char* loop;
    std::vector<std::string> expected;  // in the player's stderr
  } cases[] = {
      {"interpreted loop",
       // jit.off keeps the loop in the interpreter whatever the JIT would decide on a busy machine.
       "jit.off() local function spin() while true do local t = tostring({}) end end\nspin()\n",
       {"ran longer than 1.5 s", "Main.lua:1:", "stack traceback", "in function 'spin'"}},
      {"compiled loop", "while true do end\n", {"ran longer than 1.5 s", "compiled code"}},
  };
  for (const Case& c : cases) {
    Write("Main.lua", c.loop);
    ASSERT_EQ(Pack(dir_ / "src"), 0) << c.name;
    // Long enough that no boot frame of an instrumented build on a loaded machine comes near it.
    EXPECT_EQ(Play("--fixed-dt 0.016 --frames 100 --frame-timeout 1.5"), 70) << c.name << "\n" << PlayerErr();
    const std::string err = PlayerErr();
    EXPECT_NE(err.find("frame "), std::string::npos) << c.name << "\n" << err;
    for (const std::string& text : c.expected)
      EXPECT_NE(err.find(text), std::string::npos) << c.name << ": no '" << text << "' in\n" << err;
    // The reason reaches game.log as well.
    EXPECT_NE(GameLog().find("ran longer than 1.5 s"), std::string::npos) << c.name << "\n" << GameLog();
  }
}

TEST_F(PlayerRunTest, ATerminatedRunStopsInsideALoopingScript) {
  Write("Main.lua",
        "CorvaneFramework.Log.info('looping')\n"
        "local function spin() while true do local t = tostring({}) end end\nspin()\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // The signal comes once the script is inside its loop; without a stop the run would never end.
  const std::string log = (dir_ / "persistent" / "Log" / "game.log").string();
  const int code = Shell("( " + std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() +
                         " --persistent " + (dir_ / "persistent").string() +
                         " --fixed-dt 0.016 --frame-timeout 0 2>" + (dir_ / "player.err").string() +
                         " & pid=$!; for i in $(seq 1 600); do grep -q looping " + log +
                         " 2>/dev/null && break; sleep 0.05; done; kill -TERM $pid; wait $pid )");
  EXPECT_EQ(code, 128 + 15) << PlayerErr();
  EXPECT_NE(PlayerErr().find("run stopped by signal 15"), std::string::npos) << PlayerErr();
}

// A damaged update file must not crash the game at every start: the player refuses the script by name.
TEST_F(PlayerRunTest, AFlippedByteInAPackedScriptIsRefusedWithoutASignal) {
  Write("Main.lua", "require 'game.util'\nEngine.Application.Quit(4)\n");
  Write("game/util.lua", "local t = {}\nfor i = 1, 10 do t[i] = i * i end\nreturn t\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  const fs::path stored = dir_ / "data" / corvane::pack::ScriptFileName("game/util.lua");
  const std::string sound = ReadText(stored);
  // A few offsets across the file: the loader itself is checked at every offset in the loader tests.
  for (const std::size_t offset : {std::size_t{0}, sound.size() / 3, sound.size() / 2, sound.size() - 1}) {
    std::string damaged = sound;
    damaged[offset] = static_cast<char>(damaged[offset] ^ 0x40);
    corvane_test::WriteText(stored, damaged);
    const int code = Play("--fixed-dt 0.016 --frames 100");
    EXPECT_EQ(code, 0) << "offset " << offset << "\n" << PlayerErr();
    EXPECT_NE(GameLog().find("load failed for 'game/util': damaged (digest mismatch)"), std::string::npos)
        << "offset " << offset << "\n" << GameLog();
  }
}

TEST_F(PlayerRunTest, AStrictRunFailsWhenTheLogFileCannotBeOpened) {
  Write("Main.lua", "Engine.Application.Quit(0)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200 --fail-on-error"), 0) << PlayerErr();
  // A file where the log folder should be: the logger falls back to stderr, and says so as an error.
  fs::remove_all(dir_ / "persistent" / "Log");
  corvane_test::WriteText(dir_ / "persistent" / "Log", "in the way");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200 --fail-on-error"), 70) << PlayerErr();
  EXPECT_NE(PlayerErr().find("[error] log file open failed"), std::string::npos) << PlayerErr();
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200"), 0) << PlayerErr();
}

// os.exit leaves no frame to finish and no manager to close the writer: the exit itself drains it.
TEST_F(PlayerRunTest, OsExitKeepsEveryRecordLoggedBeforeIt) {
  Write("Main.lua",
        "for i = 1, 3000 do CorvaneFramework.Log.info('record ' .. i) end\n"
        "os.exit(6)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // os.exit ends the process with the game still standing, which a leak checker would count as leaks.
  EXPECT_EQ(Shell("ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + std::string(CORVANE_PLAYER) + " --data " +
                  (dir_ / "data").string() + " --persistent " + (dir_ / "persistent").string() +
                  " --fixed-dt 0.016 --frames 600 2>" + (dir_ / "player.err").string()),
            6)
      << PlayerErr();
  const std::string log = GameLog();
  EXPECT_NE(log.find("#INFO#record 3000\n"), std::string::npos) << log.size();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n') >= 3000, true);
}

// The demo's scripts packed without their bundles: the game says which screen did not load and quits
// with its content code instead of waiting on a screen that never comes.
TEST_F(PlayerRunTest, DemoGameWithoutItsBundlesSaysWhyAndQuits) {
  ASSERT_EQ(Pack(DEMO_SCRIPTS), 0) << ReadText(dir_ / "pack.err");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 600"), 4) << PlayerErr();
  const std::string log = GameLog();
  EXPECT_NE(log.find("demo: version 1.0.0"), std::string::npos) << log << PlayerErr();
  EXPECT_NE(log.find("demo: failed: the login screen did not load from its bundle (UI/Login/Login.prefab)"),
            std::string::npos)
      << log << PlayerErr();
}

}  // namespace
