// The recycling table driven from Lua: the first fill's one-cell-per-frame rule, placement, the reuse queue
// on scrolling, insertion and removal, reloads and the error texts.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/ui/scrolling/widget_fixture.h"

namespace {

using corvane_test::WidgetTest;

class TableViewTest : public WidgetTest {
 protected:
  void Make(bool vertical = true) {
    ASSERT_EQ(Run(std::string("MakeView(CorvaneFramework.TableView, ") + (vertical ? "true" : "false") + ")"), "");
    if (!vertical) Run("widget.arrangement = 0");
  }
};

TEST_F(TableViewTest, TheFirstFillMakesOneCellAtOnceAndOneMorePerFrameForTheWindow) {
  Make();
  EXPECT_EQ(Run("widget:InitTableView(templ.sceneObject, 100, Filler); return Calls()"), "0/5");
  Frame();
  EXPECT_EQ(Run("return Calls()"), "1/5");
  Frame(3);
  EXPECT_EQ(Run("return Calls()"), "2/5 3/5 4/5");
  Frame(4);
  EXPECT_EQ(Run("return Calls()"), "");
  EXPECT_EQ(Run("return content.transform.childCount"), "5");
  EXPECT_EQ(Run("return content.height"), "10000");
  // Cells carry their data index; the template itself stays inactive and untouched.
  EXPECT_EQ(Run("return widget:GetItem(3):GetComponent(CorvaneFramework.TableViewItem).Index"), "3");
  EXPECT_EQ(Run("return tostring(templ.sceneObject.isActive)"), "false");
  EXPECT_EQ(Run("return widget:GetItem(5)"), "nil");
}

TEST_F(TableViewTest, CellsArePlacedRowByRowFromTheLeftEdgeOrColumnByColumnFromTheTop) {
  struct Case {
    bool vertical;
    int perLine;
    int index;
    const char* position;
  };
  const Case cases[] = {
      {true, 2, 2, "-100 -100 0"},   // row 1, column 0, flush with the left edge of a 300 wide content
      {true, 2, 1, "0 0 0"},         // row 0, column 1
      {true, 1, 4, "-100 -400 0"},
      {false, 2, 3, "100 100 0"},    // column 1, row 1 of a 500 high content: offy 200, one cell down
      {false, 1, 0, "0 200 0"},
  };
  for (const Case& c : cases) {
    Make(c.vertical);
    Run("widget.maxPerLine = " + std::to_string(c.perLine));
    Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
    EXPECT_EQ(Run("local p = widget:GetLocalPositionByIndex(" + std::to_string(c.index) +
                  ") return p.x .. ' ' .. p.y .. ' ' .. p.z"),
              c.position)
        << c.vertical << " " << c.perLine << " " << c.index;
  }
}

TEST_F(TableViewTest, ThreeItemsTwoPerLineMakeTwoRowsAndTheCellSitsWhereItsIndexSays) {
  Make();
  Run("widget.maxPerLine = 2; widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  EXPECT_EQ(Run("return Calls()"), "0/10 1/10 2/10");
  EXPECT_EQ(Run("return content.height"), "200");
  EXPECT_EQ(Run("local p = widget:GetItem(2).transform.localPosition return p.x .. ' ' .. p.y .. ' ' .. p.z"),
            "-100 -100 0");
  // Margins, gaps and extra lines count in the length; the content hangs from its top centre.
  Run("widget.cellHeightSpace = 10; widget.marginTop = 5; widget.marginBottom = 7; widget.extraViewCount = 1");
  Run("widget:ReLoad(3)");
  EXPECT_EQ(Run("return content.height"), "332");
  EXPECT_EQ(Run("return content.pivot.x .. ' ' .. content.pivot.y .. ' ' .. content.anchorLow.y"), "0.5 1 1");
}

TEST_F(TableViewTest, ReloadOfNothingDestroysEveryCellAfterTheFrameAndLeavesTheMarginsLong) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  Run("old = {widget:GetItem(0), widget:GetItem(1), widget:GetItem(2)}");
  Run("widget.cellHeightSpace = 10; widget.marginTop = 5; widget.marginBottom = 7; Calls()");
  Run("widget:ReLoad(0)");
  EXPECT_EQ(Run("return content.height"), "2");
  Frame();
  EXPECT_EQ(Run("return Engine.Object.IsNull(old[1]) and Engine.Object.IsNull(old[2]) and "
                "Engine.Object.IsNull(old[3])"),
            "true");
  EXPECT_EQ(Run("return Calls() .. '|' .. tostring(widget:GetItem(0))"), "|nil");
  // A negative count is none.
  Run("widget:ReLoad(-4)");
  EXPECT_EQ(Run("return content.height"), "2");
  // InitList of nothing changes nothing.
  Run("widget:InitList(0)");
  EXPECT_EQ(Run("return content.height"), "2");
}

TEST_F(TableViewTest, AJumpOfThreeLinesQueuesTheLeavingCellsFromTheEndAndRefillsThemInThatOrder) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 100, Filler)");
  Frame(6);
  Run("cells = {} for i = 0, 4 do cells[i] = widget:GetItem(i) end Calls()");
  // Line 3: the window 3..7. Cells of 2, 1 and 0 (walked from the end) go to 5, 6, 7.
  Run("content.anchoredPosition = V(0, 300)");
  Frame();
  EXPECT_EQ(Run("return widget:GetCurScrollPerLineIndex()"), "3");
  Frame(4);
  EXPECT_EQ(Run("local s = '' for _, c in ipairs(calls) do s = s .. c.index .. '=' .. "
                "(c.cell == cells[0] and 0 or c.cell == cells[1] and 1 or c.cell == cells[2] and 2 or 9) .. ' ' end "
                "return s"),
            "5=2 6=1 7=0 ");
  EXPECT_EQ(Run("return Calls()"), "5/8 6/8 7/8");
  EXPECT_EQ(Run("return content.transform.childCount"), "5");
  // The oldest live cell comes first, whatever it shows.
  EXPECT_EQ(Run("return widget:GetItem(0) == cells[3] and widget:IndexOf(cells[0])"), "4");
  EXPECT_EQ(Run("return widget:IndexOf(templ.sceneObject)"), "-1");
}

TEST_F(TableViewTest, ScrollingWithinALineOrAtEitherEndDoesNotMoveTheWindow) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 100, Filler)");
  Frame(6);
  Calls();
  Run("Calls(); content.anchoredPosition = V(0, 99)");
  Frame(3);
  EXPECT_EQ(Run("return Calls()"), "");
  // The far end (normalized 0) is ignored even though it is many lines down.
  Run("scroller.verticalNormalizedPosition = 0");
  Frame(3);
  EXPECT_EQ(Run("return Calls()"), "");
  // Without scroll refresh, a move stops the running refresh and starts none.
  Run("widget.isScrollRefresh = false; content.anchoredPosition = V(0, 1000)");
  Frame(3);
  EXPECT_EQ(Run("return Calls()"), "");
  Run("widget.isScrollRefresh = true; content.anchoredPosition = V(0, 1200)");
  Frame(6);
  EXPECT_EQ(Run("return Calls()"), "12/17 13/17 14/17 15/17 16/17");
}

TEST_F(TableViewTest, AScriptedSwipeScrollsTheTableAndTheCellsAreReused) {
  Make();
  Run("view.sceneObject:AddComponent(Engine.UI.ClipRect); widget:InitTableView(templ.sceneObject, 100, Filler)");
  Frame(6);
  Calls();
  // Up the screen by 400 over 8 frames: the content moves up, later lines come in.
  Run("Engine.Input.Swipe(V(360, 500), V(360, 900), 8)");
  Frame(20);
  EXPECT_EQ(Run("return content.anchoredPosition.y > 300"), "true");
  EXPECT_EQ(Run("local max = -1 for _, c in ipairs(calls) do if c.index > max then max = c.index end end "
                "return max >= 7"),
            "true");
  EXPECT_EQ(Run("return content.transform.childCount"), "5");
}

TEST_F(TableViewTest, AppendingWhileTheLastItemShowsAddsACellElseOnlyTheCount) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  Calls();
  Run("widget:AddItem(3)");
  EXPECT_EQ(Run("return Calls()"), "3/5");
  // The content length stays as it was.
  EXPECT_EQ(Run("return content.height"), "300");
  Run("widget:ReLoad(20)");
  Frame(6);
  Calls();
  Run("widget:AddItem(20); widget:AddItem(-1); widget:AddItem(99)");
  Frame(3);
  EXPECT_EQ(Run("return Calls() .. content.transform.childCount"), "5");
}

TEST_F(TableViewTest, RemovalDestroysTheCellWhenAllShowAndQueuesItForTheWindowEndOtherwise) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  Run("Calls(); first = widget:GetItem(0); second = widget:GetItem(1)");
  Run("widget:DelItem(0)");
  Frame();
  EXPECT_EQ(Run("return Engine.Object.IsNull(first)"), "true");
  // The next cell moved up in place of the removed one and kept its contents (no filler call).
  EXPECT_EQ(Run("return second.transform.localPosition.y .. ' ' .. "
                "second:GetComponent(CorvaneFramework.TableViewItem).Index .. ' ' .. Calls()"),
            "0 0 ");

  Run("widget:ReLoad(10)");
  Frame(6);
  Run("Calls(); c2 = widget:GetItem(2)");
  Run("widget:DelItem(2)");
  Frame();
  // Only a window was shown: the cell of 2 was queued and now shows data 4, which entered at the end.
  EXPECT_EQ(Run("return Engine.Object.IsNull(c2) and 'gone' or c2:GetComponent(CorvaneFramework.TableViewItem).Index"),
            "4");
  EXPECT_EQ(Run("return Calls()"), "4/5");
  Run("widget:DelItem(-1); widget:DelItem(9)");
  EXPECT_EQ(Run("return content.transform.childCount"), "5");
}

TEST_F(TableViewTest, ReloadDataRefillsLiveCellsWithTwoArguments) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  Calls();
  Run("widget:ReloadData()");
  EXPECT_EQ(Run("return Calls()"), "0 1 2");
  Run("widget:ReloadData(1); widget:ReloadData(7)");
  EXPECT_EQ(Run("return Calls()"), "1");
  EXPECT_EQ(Run("widget:ReloadData(-1)"), "error: case.lua:1: ReloadData failed for 'position': must be 0 or more");
  EXPECT_EQ(Run("widget:GetItem(-1)"), "error: case.lua:1: GetItem failed for 'position': must be 0 or more");
}

TEST_F(TableViewTest, AStartIndexPutsThatLineAtTheLeadingEdge) {
  struct Case {
    bool vertical;
    const char* at;
  };
  for (const Case& c : {Case{true, "0 300"}, Case{false, "-300 0"}}) {
    Make(c.vertical);
    Run("Calls(); widget:InitTableView(templ.sceneObject, 100, Filler, 3)");
    EXPECT_EQ(Run("local p = content.anchoredPosition return p.x .. ' ' .. p.y"), c.at);
    Frame(5);
    EXPECT_EQ(Run("return Calls()"), "3/8 4/8 5/8 6/8 7/8");
  }
}

TEST_F(TableViewTest, AHorizontalReloadShowsTheStartOfTheContent) {
  Make(false);
  Run("widget:InitTableView(templ.sceneObject, 100, Filler)");
  Frame(6);
  Run("content.anchoredPosition = V(-2000, 0)");
  Frame();
  Run("widget:ReLoad(50)");
  EXPECT_EQ(Run("return content.anchoredPosition.x"), "0");
  Frame(6);
  EXPECT_EQ(Run("return widget:GetCurScrollPerLineIndex()"), "0");
}

TEST_F(TableViewTest, MissingPartsAreLoggedAndBadSettingsRaise) {
  Make();
  Run("templ.sceneObject.name = 'T'");
  EXPECT_EQ(Run("widget.maxPerLine = 0; widget:InitList(3)"), "error: case.lua:1: InitList failed for 'maxPerLine': must be 1 or more");
  Run("widget.maxPerLine = 1");
  Run("widget:InitList(3)");
  EXPECT_EQ(Logged(), "itemPrefab null");
  log_.Clear();
  Run("local t = templ.sceneObject; widget.itemPrefab = t; Engine.Object.Destroy(t)");
  Frame();
  Run("widget:InitList(3)");
  EXPECT_EQ(Logged(), "itemPrefab null");
  log_.Clear();
  Run("widget.content = nil; widget:InitList(3)");
  EXPECT_EQ(Logged(), "content null");
  EXPECT_EQ(Run("widget.arrangement = 5"), "error: case.lua:1: arrangement failed for 'arrangement': 0 or 1");
}

TEST_F(TableViewTest, AFillerErrorReachesTheScriptAndTheCellStaysTheTables) {
  Make();
  Run("function Bad(cell, index) if index == 0 then error('no data') end end");
  EXPECT_NE(Run("widget:InitTableView(templ.sceneObject, 10, Bad)").find("no data"), std::string::npos);
  EXPECT_EQ(Run("return widget:GetItem(0) ~= nil and content.transform.childCount"), "1");
  // The table still listens and is sized.
  EXPECT_EQ(Run("return content.height"), "1000");
}

TEST_F(TableViewTest, ACellDestroyedByTheScriptLeavesTheLists) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 3, Filler)");
  Frame(4);
  Run("Engine.Object.Destroy(widget:GetItem(1))");
  Frame();
  EXPECT_EQ(Run("return widget:GetItem(2)"), "nil");
  EXPECT_EQ(Run("return widget:GetItem(1):GetComponent(CorvaneFramework.TableViewItem).Index"), "2");
}

TEST_F(TableViewTest, ScrollToPositionAnimatesTheAxisAndASecondCallReplacesTheFirst) {
  Make();
  Run("widget:InitTableView(templ.sceneObject, 100, Filler)");
  Frame(6);
  Run("widget:ScrollToPosition(0.5, 1)");
  Frame();
  Run("widget:ScrollToPosition(0.25, 0.5)");
  Frame(4);
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "0.25");
}

}  // namespace

namespace {

using corvane_test::WidgetTest;

TEST_F(WidgetTest, AScriptStartedRefreshReplacesTheRunningOneAndALineAboveTheTopWaitsAFrame) {
  Run("MakeView(CorvaneFramework.TableView, true); widget:InitTableView(templ.sceneObject, 100, Filler)");
  EXPECT_EQ(Calls(), "0/5");
  Run("widget:SetUpdateRectItem(2)");
  EXPECT_EQ(Calls(), "2/7");
  Frame(5);
  EXPECT_EQ(Calls(), "3/7 4/7 5/7 6/7");
  // A window from line -2 (data -2 to 2) waits one frame, then shows what lies from line 0 on: the cell of
  // 2 stays, the others are queued and taken for 0 and 1.
  Run("widget:SetUpdateRectItem(-2)");
  EXPECT_EQ(Calls(), "");
  Frame();
  EXPECT_EQ(Calls(), "0/3");
  Frame(3);
  EXPECT_EQ(Calls(), "1/3");
  EXPECT_EQ(Run("return widget:GetItem(0):GetComponent(CorvaneFramework.TableViewItem).Index"), "2");
}

}  // namespace
