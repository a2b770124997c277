// Scripted input through the real player: a swipe from the --input file scrolls a list the game built.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/player_run.h"

namespace {

using corvane_test::PlayerRunTest;

// A 400x400 list in the middle of the 1280x720 screen (y 160..560) over content 1000 high; the script
// reports its normalized position before and after the input file's swipe and quits with 3 when it moved.
// It follows kLayoutScript.
constexpr const char* kListGame = R"(
local view = Box('List', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(400, 400))
view.pickable = true
view.sceneObject:AddComponent(Engine.UI.ClipRect)
local content = Box('Content', view, V(0, 1), V(1, 1), V(0, 1), V(0, 1000))
local scroller = view.sceneObject:AddComponent(Engine.UI.Scroller)
scroller.content = content
scroller.horizontal = false
local moves = 0
scroller.moved:AddListener(function() moves = moves + 1 end)
local start = scroller.verticalNormalizedPosition
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 90 then
    local now = scroller.verticalNormalizedPosition
    print(string.format('list %.3f -> %.3f after %d moves', start, now, moves))
    Engine.Application.Quit((now < start and moves > 0) and 3 or 4)
  end
end)
)";

TEST_F(PlayerRunTest, AnInputFileSwipeScrollsAListTheScriptBuilt) {
  Write("Main.lua", std::string(corvane_test::kLayoutScript) + kListGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  corvane_test::WriteText(dir_ / "input.jsonl",
                          "{\"frame\": 40, \"swipe\": {\"from\": [640, 300], \"to\": [640, 500], \"frames\": 8}}\n");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 400 --input " + (dir_ / "input.jsonl").string()), 3)
      << PlayerErr() << GameLog();
  EXPECT_NE(PlayerErr().find("list 1.000 -> "), std::string::npos) << PlayerErr();
  // Without the input nothing moves.
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 400"), 4) << PlayerErr();
}

TEST_F(PlayerRunTest, AnInputFileLineThatDoesNotParseStopsThePlayerWithTwo) {
  Write("Main.lua", "Engine.Application.Quit(5)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  corvane_test::WriteText(dir_ / "input.jsonl", "{\"frame\": 1, \"down\": [1, 2]}\n{\"frame\": 2, \"up\": 7}\n");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 50 --input " + (dir_ / "input.jsonl").string()), 2);
  EXPECT_NE(PlayerErr().find("line 2: \"up\" needs [x, y]"), std::string::npos) << PlayerErr();
}

}  // namespace
