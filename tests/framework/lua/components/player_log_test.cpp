// The player over a packed game: a behaviour whose Update fails leaves the failure in game.log with the
// Lua message, and the frame loop goes on (the entries after it only miss the failing frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

using corvane_test::ReadText;
using corvane_test::Shell;

constexpr const char* kMain = R"lua(
local frames, ticks = 0, 0
local go = Engine.SceneObject("Runner")
CorvaneFramework.LuaHelper.AddLuaBehaviour(go, "bad", {"Update"}, {function()
  frames = frames + 1
  if frames == 3 then error("update went wrong") end
end})
CorvaneFramework.LuaHelper.AddLuaBehaviour(go, "counter", {"Update"}, {function()
  ticks = ticks + 1
  -- One tick short of the frames: the failing frame skipped the counter, and only that one.
  if ticks == 10 then Engine.Application.Quit(ticks == frames - 1 and 7 or 1) end
end})
)lua";

TEST(LuaComponentsPlayerTest, AFailingUpdateIsInGameLogAndTheLoopGoesOn) {
  const corvane_test::TempDir temp("corvane-luacomp-player");
  const fs::path& dir = temp.path();
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "persistent");
  std::ofstream(dir / "src" / "Main.lua", std::ios::binary) << kMain;

  ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " scripts " + (dir / "src").string() + " " +
                  (dir / "data").string() + " >/dev/null 2>&1"),
            0);
  const int code =
      Shell(std::string(CORVANE_PLAYER) + " --data " + (dir / "data").string() + " --persistent " +
            (dir / "persistent").string() + " --fixed-dt 0.016 --frames 600 >/dev/null 2>&1");
  const std::string log = ReadText(dir / "persistent" / "Log" / "game.log");
  EXPECT_EQ(code, 7) << log;
  const std::size_t at = log.find("#ERROR#uncatch error, msg:");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find("Main.lua:6: update went wrong"), std::string::npos) << line;
  EXPECT_EQ(log.find("#ERROR#", at + 1), std::string::npos) << "one failure, one record:\n" << log;
}

}  // namespace
