// Lua test scripts (tests/framework/lua/surface) run as the packed entry script of a booted game; each
// collects its failures in TestResults and sets `done` when its last deferred check has run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/framework/lua/host/host_fixture.h"
#include "tests/support/files.h"

namespace CorvaneFramework::testing {
namespace {
namespace fs = std::filesystem;

using corvane_test::ReadText;

class LuaSurfaceTest : public ::testing::Test {
 protected:
  // Boots with `script` as Main.lua and runs frames until it is done (at most `seconds` of game time).
  void Run(const std::string& script, float seconds = 2) {
    const fs::path dir = SURFACE_SCRIPTS;
    host_.Pack(
        {{"Main.lua", ReadText(dir / script)}, {"test/check.lua", ReadText(dir / "test" / "check.lua")}});
    host_.Boot();
    ASSERT_TRUE(host_.Lua() && host_.Lua()->IsStarted()) << script;
    const int frames = static_cast<int>(seconds / LuaHost::kDt) + 1;
    for (int i = 0; i < frames && host_.Eval("return TestResults and TestResults.done")[0] != "true"; ++i) {
      host_.Step();
    }
    const auto results = host_.Eval(
        "if not TestResults then return false, 0, 'the script did not load test.check' end "
        "return TestResults.done, TestResults.passed, table.concat(TestResults.failures, '\\n')");
    std::string errors;
    for (const std::string& line : host_.Log().Lines("ERROR")) errors += line + "\n";
    EXPECT_EQ(results[0], "true") << script << " did not finish\n" << errors;
    EXPECT_EQ(results[2], "") << script;
    EXPECT_GT(std::stoi(results[1]), 0) << script;
  }

  LuaHost host_;
};

TEST_F(LuaSurfaceTest, StaticAndConstructibleClasses) {
  Run("classes.lua");
}

TEST_F(LuaSurfaceTest, Codecs) {
  Run("codecs.lua");
}

TEST_F(LuaSurfaceTest, Util) {
  Run("util.lua");
}

TEST_F(LuaSurfaceTest, NativeManager) {
  Run("native.lua");
}

TEST_F(LuaSurfaceTest, SocketClient) {
  Run("sockets.lua");
}

TEST_F(LuaSurfaceTest, FileUtils) {
  Run("files.lua");
}

TEST_F(LuaSurfaceTest, TimerTasksFireAtTheirRun) {
  Run("timers.lua", 8);
}

TEST_F(LuaSurfaceTest, LoggerFormsAndInterceptor) {
  Run("log.lua");
  RecordedLog& log = host_.Log();
  struct Expected {
    const char* tag;
    const char* text;
  } expected[] = {
      {"INFO", "plain info line"},     {"INFO", "format text and 3.14"}, {"INFO", "table: "},
      {"WARN", "warned\nthe track"},   {"WARN", "warn 1 of 2"},          {"ERROR", "err 7\ntrk"},
      {"ERROR", "to the interceptor"}, {"FATAL", "fatal 1True"},         {"DEBUG", "debug shown"},
  };
  for (const Expected& e : expected) EXPECT_EQ(log.Count(e.tag, e.text), 1) << e.tag << " " << e.text;
  EXPECT_EQ(log.Count("DEBUG", "debug hidden"), 0);
  EXPECT_EQ(log.Count("ERROR", "dropped at level 4"), 0);
}

}  // namespace
}  // namespace CorvaneFramework::testing
