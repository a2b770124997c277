// The table of cells of different heights and the table over the scaled-drag container.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/ui/scrolling/widget_fixture.h"

namespace {

using corvane_test::WidgetTest;

class HeightsTableTest : public WidgetTest {
 protected:
  // The heights are set before any test calls InitTableView, because the table sizes and places
  // its cells from them.
  HeightsTableTest() {
    Run("MakeView(CorvaneFramework.DifferentHeightsTableView, true)");
    Run("widget:SetHeightList({40, 60, 80}); widget.cellHeightSpace = 10; widget.marginTop = 5");
  }
};

// The cells start at the top margin, and each next one lies a height and a gap lower: 5, then 5 +
// 40 + 10 = 55, then 55 + 60 + 10 = 125. The length is 125 + 80 = 205, with no gap after the last
// cell.
TEST_F(HeightsTableTest, CellsStackByTheirOwnHeightsAndTheFillerGetsTwoArguments) {
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  EXPECT_EQ(Calls(), "0 1 2");
  EXPECT_EQ(Run("local s = '' for i = 0, 2 do local c = widget:GetItem(i) "
                "s = s .. c.transform.localPosition.y .. ':' .. c:GetComponent(Engine.UI.LayoutRect).height .. ' ' end "
                "return s"),
            "-5:40 -55:60 -125:80 ");
  EXPECT_EQ(Run("return content.height"), "205");
  EXPECT_EQ(Run("return widget:GetItemHeightByIndex(1)"), "60");
  EXPECT_EQ(Run("widget:GetItemHeightByIndex(3)"),
            "error: case.lua:1: GetItemHeightByIndex failed for 'dataIndex': beyond the height list");
}

TEST_F(HeightsTableTest, TheLineWalkIgnoresSpacingAndMargins) {
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  for (auto [y, line] : {std::pair{"50", "0"}, {"110", "1"}, {"200", "0"}, {"0", "0"}, {"-30", "0"}}) {
    EXPECT_EQ(Run(std::string("content.anchoredPosition = V(0, ") + y + ") return widget:GetCurScrollPerLineIndex()"),
              line)
        << y;
  }
}

TEST_F(HeightsTableTest, TheNotificationFiresOnceAFrameAfterTheFirstCell) {
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  // Set only after the first fill has finished, so that the count comes from the reloads alone.
  // The function is used up by its first call: the second reload, made without setting it again,
  // leaves the count at 1.
  Run("ended = 0; widget:SetCoroutineEndFunc(function() ended = ended + 1 end)");
  Run("widget:ReLoad(3)");
  EXPECT_EQ(Run("return ended"), "0");
  Frame();
  EXPECT_EQ(Run("return ended"), "1");
  Frame(3);
  Run("widget:ReLoad(3)");
  Frame(4);
  EXPECT_EQ(Run("return ended"), "1");
}

TEST_F(HeightsTableTest, AReloadWhoseCountMissesTheHeightListIsLoggedAndKeepsTheCells) {
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  Run("first = widget:GetItem(0)");
  log_.Clear();
  Run("widget:ReLoad(2)");
  // Destroyed objects go away only after the frame, so the cell is compared once a frame has
  // passed.
  Frame();
  EXPECT_EQ(Logged(), "cell高度列表长度不匹配 | dataCount: 2, listItem.Count: 3");
  EXPECT_EQ(Run("return widget:GetItem(0) == first"), "true");
}

TEST_F(HeightsTableTest, AppendingResizesAtOnceAndRemovalLeavesTheSize) {
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  // The new height list comes first, as item 3 needs a fourth height. The length becomes 5 + 200 +
  // 3 * 10 = 235.
  Run("widget:SetHeightList({40, 60, 80, 20}); widget:AddItem(3)");
  EXPECT_EQ(Run("return content.height"), "235");
  Frame(2);
  EXPECT_EQ(Calls(), "0 1 2 3");
  Run("widget:DelItem(0)");
  EXPECT_EQ(Run("return content.height"), "235");
  // After new heights, the live cells are re-placed, refilled and the content resized.
  Run("widget:SetHeightList({10, 10, 10}); widget:UpdateContentHeight()");
  EXPECT_EQ(Run("return content.height"), "55");
}

TEST_F(WidgetTest, AScaledDragMovesTheTableOneAndAHalfTimesTheFingerAndTheWindowFollows) {
  Run("MakeView(CorvaneFramework.TableViewExtend, true, 300, 500, CorvaneFramework.ScrollRectExtend)");
  // Without inertia the content moves only with the finger, which keeps the distances below exact.
  Run("scroller.dragSensitivity = 1.5; scroller.inertia = false; widget:InitTableView(templ.sceneObject, 100, Filler)");
  EXPECT_EQ(Run("return widget.scroller == scroller"), "true");
  Frame(6);
  Calls();
  // Past the drag threshold, then 100 more: the content goes 150 further than where the drag began.
  Run("Engine.Input.PointerDown(360, 500)");
  Frame();
  Run("Engine.Input.PointerMove(360, 520)");
  Frame();
  // y0 is read once the drag is under way, so the travel spent on the threshold is left out and
  // 100 * 1.5 = 150 remains.
  Run("y0 = content.anchoredPosition.y; Engine.Input.PointerMove(360, 620)");
  Frame();
  EXPECT_EQ(Run("return content.anchoredPosition.y - y0"), "150");
  Run("Engine.Input.PointerUp(360, 620)");
  Frame(6);
  EXPECT_EQ(Run("return widget:GetCurScrollPerLineIndex()"), "1");
  EXPECT_NE(Calls().find("5/6"), std::string::npos);
  EXPECT_EQ(Run("return widget:GetItem(0):GetComponent(CorvaneFramework.TableViewExtendItem) ~= nil"), "true");
}

}  // namespace
