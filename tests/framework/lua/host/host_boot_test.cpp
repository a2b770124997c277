// The Lua host as the boot starts it: the search path it adds, the entry script one end-of-frame after
// resource initialisation, scripts stored plain, and what stays of failures in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/lua_state.h"
#include "framework/io/file_utils.h"
#include "tests/framework/lua/host/host_fixture.h"

namespace CorvaneFramework::testing {
namespace {

constexpr const char* kDecryptMain = "decrypt lua error, fileName:Main.lua";

TEST(LuaHostBootTest, EntryScriptRunsWithOnlyThePackagedFolderOnTheSearchPath) {
  LuaHost host;
  host.Pack({{"Main.lua",
              "local util = require 'game.util'\nstartedAt = Engine.Time.frame\nlabel = util.label(3)\n"},
             {"game/util.lua", "return { label = function(n) return 'level ' .. n end }\n"}});
  host.Boot();
  ASSERT_NE(host.Lua(), nullptr);
  ASSERT_TRUE(host.Lua()->IsStarted());

  EXPECT_EQ(FileUtils::GetLuaSearchPaths(), std::vector<std::string>{FileUtils::GetDataPath()});
  EXPECT_EQ(host.Log().Count("INFO", "add lua search path:" + FileUtils::GetDataPath() + ", front:False"), 1);
  EXPECT_EQ(host.Eval("return label")[0], "level 3");
  EXPECT_TRUE(host.Log().Lines("ERROR").empty()) << host.Log().Lines("ERROR").front();

  // The state was built at start-up, long before the entry script ran.
  int built = 0;
  for (const std::string& line : host.Console(engine::MessageType::kLog)) {
    built += line.rfind("Init lua vm cost time: ", 0) == 0;
  }
  EXPECT_EQ(built, 1);
  // Resources report back during the frame the boot starts the game; the script runs at that frame's end.
  EXPECT_GT(std::stoi(host.Eval("return startedAt")[0]), 1);
}

TEST(LuaHostBootTest, UnencryptedEntryScriptRunsAfterOneDecryptError) {
  for (bool source : {false, true}) {
    LuaHost host;
    host.Pack({{"Main.lua", "ranPlain = true\n"}}, {.encrypted = false, .source = source});
    host.Boot();
    EXPECT_EQ(host.Eval("return ranPlain")[0], "true") << "source " << source;
    EXPECT_EQ(host.Log().Count("ERROR", kDecryptMain), 1) << "source " << source;
  }
}

TEST(LuaHostBootTest, InitStartRunsTheEntryScriptOnce) {
  LuaHost host;
  host.Pack({{"Main.lua", "runs = (runs or 0) + 1\n"}});
  host.Boot();
  host.Lua()->InitStart();
  host.Eval("Engine.SceneObject.Find('GameManager'):GetComponent(CorvaneFramework.LuaManager):InitStart()");
  EXPECT_EQ(host.Eval("return runs")[0], "1");
  EXPECT_EQ(FileUtils::GetLuaSearchPaths().size(), 1u);
  EXPECT_EQ(host.Log().Count("WARN", "InitStart ignored"), 2);
}

TEST(LuaHostBootTest, ClosingCallsTheQuitHandlerAndClosesTheState) {
  LuaHost host;
  host.Pack(
      {{"Main.lua", "function OnApplicationQuit() CorvaneFramework.Log.info('quit handler ran') end\n"}});
  host.Boot();
  ASSERT_NE(host.Lua()->GetLuaState(), nullptr);
  host.Lua()->Close();
  host.Lua()->Close();
  EXPECT_EQ(host.Log().Count("INFO", "quit handler ran"), 1);
  EXPECT_EQ(host.Lua()->GetLuaState(), nullptr);
  EXPECT_TRUE(host.Lua()->IsClosed());
  // Frames go on without a state: the looper went with it.
  host.Step(3);
  EXPECT_TRUE(host.Console(engine::MessageType::kException).empty());
}

// Failures of scripts while booting: none ends the process; each leaves its decrypt line and an engine
// exception that the logger records as "uncatch error".
TEST(LuaHostBootTest, BadScriptsAreReportedInTheLog) {
  struct Case {
    const char* name;
    LuaHost::Sources sources;
    std::string stored;  // raw bytes stored as Main.lua instead of packing one
    std::vector<std::string> errors;
  } cases[] = {
      {"missing entry script", {{"Other.lua", "x = 1\n"}}, "", {kDecryptMain, "uncatch error", "Main.lua"}},
      {"missing module",
       {{"Main.lua", "require 'game.absent'\n"}},
       "",
       {"decrypt lua error, fileName:game/absent", "uncatch error", "game.absent"}},
      {"corrupt encrypted file",
       {{"Other.lua", "x = 1\n"}},
       std::string(64, '\x7f'),
       {kDecryptMain, "uncatch error", "Main.lua"}},
      {"runtime error",
       {{"Main.lua", "local t = nil\nreturn t.field\n"}},
       "",
       {"uncatch error", "Main.lua:2"}},
      {"wrong argument type",
       {{"Main.lua", "CorvaneFramework.CodecUtil.md5({})\n"}},
       "",
       {"uncatch error", "CorvaneFramework.CodecUtil.md5", "expected string"}},
  };
  for (const Case& c : cases) {
    LuaHost host;
    host.Pack(c.sources);
    if (!c.stored.empty()) host.WriteStored("Main.lua", c.stored);
    host.Boot();
    host.Step(2);
    const std::vector<std::string> errors = host.Log().Lines("ERROR");
    std::string all;
    for (const std::string& line : errors) all += line + "\n";
    for (const std::string& expected : c.errors) {
      EXPECT_NE(all.find(expected), std::string::npos) << c.name << ": no '" << expected << "' in\n" << all;
    }
    // A script that is not there is first reported by the search, under both of its names.
    if (std::string(c.name) == "missing entry script") {
      EXPECT_EQ(host.Log().Count("WARN", "orignalFileName:Main.lua"), 1);
    } else if (std::string(c.name) == "missing module") {
      EXPECT_EQ(host.Log().Count("WARN", "orignalFileName:game/absent"), 1);
    }
    // The game goes on: the frame loop still runs the managers.
    EXPECT_NE(host.Lua()->GetLuaState(), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace CorvaneFramework::testing
