// The player over a packed game: a behaviour whose Update fails leaves the failure in game.log with the
// Lua message, and the frame loop goes on (the entries after it only miss the failing frame).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/player_run.h"

namespace {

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

class LuaComponentsPlayerTest : public corvane_test::PlayerRunTest {};

TEST_F(LuaComponentsPlayerTest, AFailingUpdateIsInGameLogAndTheLoopGoesOn) {
  Write("Main.lua", kMain);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  const int code = Play("--fixed-dt 0.016 --frames 600");
  const std::string log = GameLog();
  EXPECT_EQ(code, 7) << log;
  const std::size_t at = log.find("#ERROR#uncatch error, msg:");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find("Main.lua:6: update went wrong"), std::string::npos) << line;
  EXPECT_EQ(log.find("#ERROR#", at + 1), std::string::npos) << "one failure, one record:\n" << log;
}

}  // namespace
