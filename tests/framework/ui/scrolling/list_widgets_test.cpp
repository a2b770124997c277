// The list view, the layout-ordered list and the ring table, driven from Lua.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/ui/scrolling/widget_fixture.h"

namespace {

using corvane_test::WidgetTest;

// Starts each test with an empty vertical list in a 300 x 500 view. Item makes a 200 wide box of
// the given height with its pivot in the centre.
class ListViewTest : public WidgetTest {
 protected:
  ListViewTest() {
    Run("MakeView(CorvaneFramework.ListView, true, 300, 500)");
    Run("function Item(h) return Box('Item', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(200, h)) end");
  }
};

TEST_F(ListViewTest, ItemsStackWithTheGapAndRemovalClosesUpButKeepsTheGap) {
  Run("widget.paddingTop = 10; a = Item(50); b = Item(30)");
  Run("widget:AddItem(a.sceneObject, false); widget:AddItem(b.sceneObject, false)");
  // The gap follows each item: b starts at 50 + 10 = 60 down, and the content is 50 + 10 + 30 + 10
  // = 100.
  EXPECT_EQ(Run("return a.anchoredPosition.y .. ' ' .. b.anchoredPosition.y .. ' ' .. content.height"), "0 -60 100");
  // AddItem has moved the centred pivot to the top left, which is why the positions above read as
  // top edges.
  EXPECT_EQ(Run("return b.pivot.x .. ' ' .. b.pivot.y"), "0 1");
  Run("widget:RemoveItem(0)");
  // Removal takes off only the item's own 50, so b moves from -60 to -10 and not to 0, and the
  // content goes from 100 to 50.
  EXPECT_EQ(Run("return b.anchoredPosition.y .. ' ' .. content.height"), "-10 50");
  Frame(3);
  EXPECT_EQ(Run("return Engine.Object.IsNull(a) and b.anchoredPosition.y"), "-10");
  // Indexes outside the list are ignored without an error.
  Run("widget:RemoveItem(5); widget:RemoveItem(-1)");
  EXPECT_EQ(Run("return content.height"), "50");
  // The first release hands back the object and empties the list, so the second returns nil.
  EXPECT_EQ(Run("return widget:ReleaseItem(0) == b.sceneObject and tostring(widget:ReleaseItem(0))"), "nil");
}

TEST_F(ListViewTest, ProgrammaticScrollsEaseToTheirTargetAndADragCancelsThem) {
  Run("for i = 1, 10 do widget:AddItem(Item(100).sceneObject, false) end");
  EXPECT_EQ(Run("return content.height"), "1000");
  // Half the duration already spent: the next frame (0.25 s at smoothing 2) reaches the end.
  Run("widget:ScrollToBottom(0.5)");
  Frame();
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "0");
  Run("widget:ScrollToTop()");
  Frame();
  // Position 1 is the top and 0 the bottom. One frame covers 0.25 x 2 = half of the way, and half
  // of the 500 of overflow (1000 - 500) is 250.
  EXPECT_EQ(Run("return widget:GetScrollPosition() .. ' ' .. content.anchoredPosition.y"), "0.5 250");
  Run("widget:OnBeginDrag(nil)");
  Frame(4);
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "0.5");
  // Ending the drag does not resume the scroll: the position stays at 0.5 and never goes on to 1.
  Run("widget:OnEndDrag(nil)");
  Frame(4);
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "0.5");
  // Item 9 of 10 is the last: target 0.
  Run("widget:ScrollToIndex(9)");
  Frame(2);
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "0");
  Run("widget:ScrollToPosition(0.25)");
  // No frame runs in between: ScrollToPosition takes effect at once.
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "0.25");
}

TEST_F(ListViewTest, ARealDragFreezesTheProgrammaticScrollAndItsEndCancelsIt) {
  // Without inertia the content stops with the pointer, so a later movement could only come from
  // the programmatic scroll.
  Run("for i = 1, 10 do widget:AddItem(Item(100).sceneObject, false) end; scroller.inertia = false");
  Run("widget:ScrollToPosition(0.5); widget:ScrollToTop()");
  Run("Engine.Input.PointerDown(360, 600)");
  Frame();
  Run("Engine.Input.PointerMove(360, 630)");
  Frame();
  Run("held = widget:GetScrollPosition()");
  Frame(4);
  // The scroll was heading for 1. Four frames under a still pointer leave it where the drag put
  // it, short of that target.
  EXPECT_EQ(Run("return widget:GetScrollPosition() == held and held > 0.5 and held < 0.95"), "true");
  Run("Engine.Input.PointerUp(360, 630)");
  Frame(4);
  EXPECT_EQ(Run("return widget:GetScrollPosition() == held"), "true");
}

TEST_F(ListViewTest, ScrollToIndexOfASingleItemGoesToTheStart) {
  // The 800 high item overflows the 500 view, and starting from the bottom makes the arrival at 1
  // a real move.
  Run("widget:AddItem(Item(800).sceneObject, false); widget:ScrollToPosition(0)");
  Run("widget:ScrollToIndex(0)");
  Frame(2);
  EXPECT_EQ(Run("return widget:GetScrollPosition()"), "1");
  Run("widget:ResetList()");
  EXPECT_EQ(Run("return content.height"), "0");
}

// Runs ScrollViewCtrl over a Column whose padding and spacing go into the content height. The
// column is set up before the widget is added.
class ScrollViewCtrlTest : public WidgetTest {
 protected:
  ScrollViewCtrlTest() {
    Run("MakeView(nil, true, 300, 500)");
    Run(R"(
      column = content.sceneObject:AddComponent(Engine.UI.Column)
      column:SetPadding(4, 6, 8, 12)
      column.spacing = 5
      widget = view.sceneObject:AddComponent(CorvaneFramework.ScrollViewCtrl)
      function Item(name, h) return Box(name, canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(200, h)).sceneObject end
    )");
  }
};

TEST_F(ScrollViewCtrlTest, TheFirstItemAddsThePaddingAndLaterOnesTheSpacing) {
  // An empty list has no height at all: the padding of 8 + 12 arrives with the first item, giving
  // 120 for a 100 high one.
  EXPECT_EQ(Run("return content.height .. ' ' .. content.width"), "0 300");
  Run("a = Item('A', 100); widget:AddItem(a)");
  EXPECT_EQ(Run("return content.height"), "120");
  Run("b = Item('B', 50); widget:AddItem(b)");
  // 120 + 50 + one spacing of 5.
  EXPECT_EQ(Run("return content.height"), "175");
  Run("c = Item('C', 30); widget:AddItem(c, 0)");
  EXPECT_EQ(Run("return content.height .. ' ' .. c.transform.siblingIndex .. ' ' .. a.transform.siblingIndex"),
            "210 0 1");
  // Both refusals, a duplicate and an index past the count of three, leave the height at 210.
  EXPECT_EQ(Run("widget:AddItem(a)"), "error: case.lua:1: AddItem failed for 'obj': already in the order map");
  EXPECT_EQ(Run("widget:AddItem(Item('D', 10), 9)"),
            "error: case.lua:1: AddItem failed for 'index': must be 0 to the item count");
  EXPECT_EQ(Run("return content.height"), "210");
  Run("widget:RemoveItem(c)");
  EXPECT_EQ(Run("return content.height .. ' ' .. a.transform.siblingIndex"), "175 0");
  // Removing b leaves 120; removing the last item takes the padding away with it, so the height is
  // 0 and not 20.
  Run("widget:RemoveLastItem(); widget:RemoveLastItem()");
  EXPECT_EQ(Run("return content.height"), "0");
  Run("widget:AddItem(Item('E', 10)); widget:RemoveAllItems()");
  EXPECT_EQ(Run("return content.height"), "0");
}

TEST_F(ScrollViewCtrlTest, ScriptsReorderThroughTheLiveMap) {
  Run("a = Item('A', 10); b = Item('B', 10); c = Item('C', 10)");
  Run("widget:AddItem(a); widget:AddItem(b); widget:AddItem(c)");
  // The map is the widget's own table, so writing to it changes the order at the next refresh. The
  // largest value comes first: b (5), c (3), a (1), which are then renumbered 0, 1, 2.
  Run("local map = widget:GetSortMap(); map[a] = 1; map[b] = 5; map[c] = 3");
  Run("widget:RefreshScrollView()");
  EXPECT_EQ(Run("local map = widget:GetSortMap() return map[b] .. map[c] .. map[a] .. ' ' .. "
                "b.transform.siblingIndex .. c.transform.siblingIndex .. a.transform.siblingIndex"),
            "012 012");
}

TEST_F(ScrollViewCtrlTest, ScrollToIndexMovesTheContentUpByTheItemsBeforeAndStopsAtTheEnd) {
  Run("for i = 1, 10 do widget:AddItem(Item('I' .. i, 100)) end");
  Run("widget:ScrollToIndex(3, 0.5)");
  Frame(3);
  // Items 1 and 2 (not the first, not the target): 200.
  EXPECT_EQ(Run("return content.transform.localPosition.y"), "200");
  Run("widget:ScrollToIndex(99, 0.5)");
  Frame(3);
  // The last: as far as the content goes, 1065 long in a 500 view.
  EXPECT_EQ(Run("return content.transform.localPosition.y"), "565");
}

// Sets up a table of 20 cells. The update function is left to the tests, since ReloadData refuses
// to run without one.
class TableViewCtrlTest : public WidgetTest {
 protected:
  TableViewCtrlTest() {
    Run("MakeView(CorvaneFramework.TableViewCtrl, true, 300, 500)");
    Run("widget:Init(); widget:SetCellGameObjec(templ.sceneObject); widget:SetNumberOfCellsInTableView(20)");
  }
};

TEST_F(TableViewCtrlTest, ARingOfOneMoreThanTheViewHoldsGivesEachIndexItsSlot) {
  EXPECT_EQ(Run("widget:ReloadData()"), "error: case.lua:1: ReloadData failed for 'cellUpdateFunc': not set");
  Run("slots = {} widget:SetCellUpdateFunc(function(cell, i) slots[i] = cell; Filler(cell, i) end)");
  Run("widget:ReloadData()");
  // Cells are 100 high, so the view holds five and the ring has six.
  EXPECT_EQ(Calls(), "0 1 2 3 4 5");
  EXPECT_EQ(Run("return content.transform.childCount .. ' ' .. content.height"), "6 2000");
  Run("content.transform.localPosition = Engine.Vector3(0, 250, 0)");
  Frame();
  // Offset 250: window 2..7; data 6 and 7 take the slots of 0 and 1.
  EXPECT_EQ(Calls(), "6 7");
  // The slot is the index modulo six: 7 shares a slot with 1 and 6 with 0. GetItemOfIndex then
  // reports the newer index for the reused cell.
  EXPECT_EQ(Run("return slots[7] == slots[1] and slots[6] == slots[0] and widget:GetItemOfIndex(slots[7])"), "7");
  EXPECT_EQ(Run("return widget:GetItemOfIndex(templ.sceneObject)"), "-1");
  Frame();
  // With the offset unchanged no cell is filled again.
  EXPECT_EQ(Calls(), "");
}

TEST_F(TableViewCtrlTest, ScrollToIndexStopsAtTheEndAndCallsBackAtOnceOrWhenTheMoveEnds) {
  Run("widget:SetCellUpdateFunc(Filler); widget:ReloadData(); Calls()");
  Run("heard = {} widget:ScrollToIndex(19, 0, function(i) heard[#heard + 1] = i end)");
  // Index 19 would start at 1900, but the offset stops at 2000 - 500 = 1500. A zero duration calls
  // back before ScrollToIndex returns.
  EXPECT_EQ(Run("return widget:GetContentOffset() .. ' ' .. heard[1]"), "1500 19");
  Run("widget:ScrollToIndex(3, 0.5, function(i) heard[#heard + 1] = i end)");
  // This replaces the move to 3 before it ends, so that callback is never heard. -2 is clamped to
  // 0, and the callback gets the clamped index: 100 + 0.
  Run("widget:ScrollToIndex(-2, 0.5, function(i) heard[#heard + 1] = 100 + i end)");
  Frame(4);
  EXPECT_EQ(Run("return widget:GetContentOffset() .. ' ' .. #heard .. ' ' .. heard[2]"), "0 2 100");
}

TEST_F(TableViewCtrlTest, AZeroSizeCellIsRefused) {
  // A zero height alone is enough in a vertical table; the width is still 100.
  Run("templ.sizeBeyondAnchors = V(100, 0)");
  EXPECT_EQ(Run("widget:ReloadData()"), "error: case.lua:1: ReloadData failed for 'cell': zero size");
}

}  // namespace
