// A game builds a table view and a page view from its scripts; the player's --input file swipes them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/player_run.h"

namespace {

using corvane_test::PlayerRunTest;

// A 300x500 view in the middle of the 1280x720 screen (y 110..610) with a ClipRect, a viewport and a
// content; `Kind` is added to the view once it is built. It follows kLayoutScript.
constexpr const char* kViewScript = R"(
function MakeView(kind, vertical, w, h)
  view = Box('View', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(w, h))
  view.pickable = true
  view.sceneObject:AddComponent(Engine.UI.ClipRect)
  local viewport = Box('Viewport', view, V(0, 0), V(1, 1), V(0, 1), V(0, 0))
  content = Box('Content', viewport, V(0, 1), V(0, 1), V(0, 1), V(w, h))
  scroller = view.sceneObject:AddComponent(Engine.UI.Scroller)
  scroller.content = content
  scroller.viewport = viewport
  scroller.horizontal = not vertical
  scroller.vertical = vertical
  templ = Box('Cell', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(vertical and 100 or w, vertical and 100 or h))
  templ.sceneObject:SetActive(false)
  return view.sceneObject:AddComponent(kind)
end
local frames = 0
function AtFrame(n, fn)
  FrameEvents.Update:Add(function()
    frames = frames + 1
    if frames == n then fn() end
  end)
end
)";

// The script judges itself at frame 200 and reports through its exit code: 3 when all conditions
// hold, 4 when one fails. A run that merely used up its frames would give neither, so a check that
// never ran cannot pass for a success.
TEST_F(PlayerRunTest, ASwipedTableReusesItsFiveCellsAndTheFillerGetsTheWindowEnd) {
  Write("Main.lua", std::string(corvane_test::kLayoutScript) + kViewScript + R"(
local tv = MakeView(CorvaneFramework.TableView, true, 300, 500)
local cells, distinct, calls, top, badEnd = {}, 0, 0, -1, 0
tv:InitTableView(templ.sceneObject, 100, function(cell, index, last)
  calls = calls + 1
  if not cells[cell] then cells[cell] = true; distinct = distinct + 1 end
  if index > top then top = index end
  -- The end of a five-line window of one cell per line.
  if index >= last or last > index + 5 then badEnd = badEnd + 1 end
end)
AtFrame(200, function()
  print(string.format('table cells %d calls %d top %d bad %d children %d', distinct, calls, top, badEnd,
                      content.transform.childCount))
  Engine.Application.Quit((distinct == 5 and top >= 7 and badEnd == 0 and content.transform.childCount == 5) and 3 or 4)
end)
)");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // Both ends lie inside the view (y 110 to 610), and the 450 pixels upwards are four and a half
  // lines of 100. Starting at frame 60 leaves the one-cell-per-frame first fill time to finish,
  // and the check at frame 200 comes long after the swipe has ended.
  corvane_test::WriteText(dir_ / "input.jsonl",
                          "{\"frame\": 60, \"swipe\": {\"from\": [640, 150], \"to\": [640, 600], \"frames\": 8}}\n");
  EXPECT_EQ(Play("--fixed-dt 0.0625 --frames 400 --input " + (dir_ / "input.jsonl").string()), 3)
      << PlayerErr() << GameLog();
  // Without the swipe, the window stays on the first five items.
  EXPECT_EQ(Play("--fixed-dt 0.0625 --frames 400"), 4) << PlayerErr();
  // Exit code 4 alone does not tell which condition failed. The printed line shows that only top
  // fell short: five cells, each filled once, for items 0 to 4.
  EXPECT_NE(PlayerErr().find("table cells 5 calls 5 top 4 bad 0 children 5"), std::string::npos) << PlayerErr();
}

TEST_F(PlayerRunTest, ASwipeAcrossAPageViewTurnsThePage) {
  // The plain search (last argument true) wants these four events next to each other and in this
  // order, but allows others before and after, such as those of the first pages. One page is as
  // wide as the view, 200, so resting on the second page puts the content at exactly -200.
  Write("Main.lua", std::string(corvane_test::kLayoutScript) + kViewScript + R"(
local pv = MakeView(CorvaneFramework.PageViewEnhance, false, 200, 300)
local events = {}
pv:InitPage(templ.sceneObject, 5, 1, function(event, page, index)
  events[#events + 1] = event .. (index and (' ' .. index) or '')
end)
AtFrame(200, function()
  local s = table.concat(events, ', ')
  print('pages ' .. s .. ' at ' .. content.anchoredPosition.x)
  Engine.Application.Quit(s:find('DragBegin, PageTurn 1, PageCreate 2, DragEnd', 1, true) and
                          content.anchoredPosition.x == -200 and 3 or 4)
end)
)");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // The 200 wide view spans x 540 to 740, so the finger stays inside it while it moves 140 pixels
  // to the left, well over half a page.
  corvane_test::WriteText(dir_ / "input.jsonl",
                          "{\"frame\": 60, \"swipe\": {\"from\": [700, 360], \"to\": [560, 360], \"frames\": 6}}\n");
  EXPECT_EQ(Play("--fixed-dt 0.0625 --frames 400 --input " + (dir_ / "input.jsonl").string()), 3)
      << PlayerErr() << GameLog();
}

}  // namespace
