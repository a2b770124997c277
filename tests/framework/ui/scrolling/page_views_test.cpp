// The page views driven from Lua: lazy page creation, turns, the drag push, the settle and its snap.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/ui/scrolling/widget_fixture.h"

namespace {

using corvane_test::WidgetTest;

// Records the page callbacks as text. Pages adds '!' to an event whose page is not named after its
// index, so a wrong page shows up in the compared string, and Events returns the record and clears
// it.
class PageViewEnhanceTest : public WidgetTest {
 protected:
  // Builds a view of 200 x 300 pages but leaves InitPage to the test. It may be called again
  // within a test to start with a fresh view and event list.
  void Make(bool vertical, const std::string& before = "") {
    Run(std::string("MakeView(CorvaneFramework.PageViewEnhance, ") + (vertical ? "true" : "false") + ", 200, 300)");
    Run(R"(
      templ.sizeBeyondAnchors = V(200, 300)
      events = {}
      function Pages(event, page, index)
        events[#events + 1] = event .. (index and (' ' .. index) or '') ..
            ((page and page.name ~= 'page_' .. index) and '!' or '')
      end
      function Events() local s = table.concat(events, ', ') events = {} return s end
    )");
    // Runs once widget exists and before the test's InitPage, which reads settings such as
    // sensitivity.
    Run(before);
  }
  std::string Events() { return Run("return Events()"); }
};

TEST_F(PageViewEnhanceTest, SetUpMakesThePagesAroundTheCurrentOneAndShowsOnlyIt) {
  Make(false);
  Run("inits = {} widget.OnPageInit = function(n) inits[#inits + 1] = 'init ' .. n end "
      "widget.OnPageChanged = function(i) inits[#inits + 1] = 'changed ' .. i end");
  Run("widget:InitPage(templ.sceneObject, 5, 3, Pages)");
  // The start page counts from 1 while the events count from 0: page 3 is index 2, made together
  // with its neighbours 1 and 3.
  EXPECT_EQ(Events(), "PageCreate 1, PageCreate 2, PageCreate 3, PageTurn 2");
  EXPECT_EQ(Run("return table.concat(inits, ', ') .. ' ' .. type(widget.OnPageInit)"), "init 5, changed 2 function");
  EXPECT_EQ(Run("local s = '' for i = 0, content.transform.childCount - 1 do local c = content.transform:GetChild(i) "
                "s = s .. c.sceneObject.name .. '=' .. tostring(c.sceneObject.isActive) .. ' ' end return s"),
            "page_1=false page_2=true page_3=false ");
  // Index 2 of 200 wide pages puts the content at -400; five pages make 1000.
  EXPECT_EQ(Run("return content.anchoredPosition.x .. ' ' .. content.width .. ' ' .. widget:GetPageCount()"),
            "-400 1000 5");
  // Index 2 of the four steps between five pages: 2 / 4.
  EXPECT_EQ(Run("return scroller.horizontalNormalizedPosition"), "0.5");
}

TEST_F(PageViewEnhanceTest, ChangePageTurnsWithinTheRangeAndSettlesOntoThePage) {
  Make(false);
  Run("widget:InitPage(templ.sceneObject, 5, 3, Pages); Events()");
  Run("widget:ChangePage(-1)");
  // ChangePage takes a step relative to the current page. Going from 2 to 1 creates only 0, since
  // 1 and 2 already exist, and DragEnd is sent although nothing was dragged.
  EXPECT_EQ(Events(), "PageTurn 1, PageCreate 0, DragEnd");
  Frame(2);
  EXPECT_EQ(Run("return content.anchoredPosition.x"), "-200");
  // The first step reaches page 0; the second would leave the range and sends no event at all.
  Run("widget:ChangePage(-1); Events(); widget:ChangePage(-1)");
  EXPECT_EQ(Events(), "");
  // Four steps from 0 reach the last page, so one more does nothing.
  Run("widget:ChangePage(4); Events(); widget:ChangePage(1)");
  EXPECT_EQ(Events(), "");
  // The settle ends by switching off every page but the current one.
  Frame(2);
  EXPECT_EQ(Run("local n = 0 for i = 0, content.transform.childCount - 1 do "
                "if content.transform:GetChild(i).sceneObject.isActive then n = n + 1 end end return n"),
            "1");
}

TEST_F(PageViewEnhanceTest, AVerticalViewPutsPageZeroAtTheTop) {
  Make(true);
  Run("widget:InitPage(templ.sceneObject, 3, 1, Pages)");
  // The normalized position runs from 1 at the top to 0 at the bottom, so page 0 is at 1 here, the
  // reverse of a horizontal view.
  EXPECT_EQ(Run("return scroller.verticalNormalizedPosition .. ' ' .. content.height"), "1 900");
  Run("widget:ChangePage(2)");
  Frame(2);
  EXPECT_EQ(Run("return scroller.verticalNormalizedPosition .. ' ' .. content.anchoredPosition.y"), "0 600");
}

TEST_F(PageViewEnhanceTest, AShortDragSnapsBackUnlessTheSensitivityPushesItOn) {
  struct Case {
    const char* sensitivity;
    const char* events;
  };
  // 0.55 of four steps is 2.2, nearest to page 2 where the drag began, so sensitivity 1 sends no
  // turn. Sensitivity 3 carries it to page 3, which then needs its neighbour 4.
  for (const Case& c : {Case{"1", "DragBegin, DragEnd"}, Case{"3", "DragBegin, PageTurn 3, PageCreate 4, DragEnd"}}) {
    Make(false, std::string("widget.sensitivity = ") + c.sensitivity);
    Run("widget:InitPage(templ.sceneObject, 5, 3, Pages); Events()");
    Run("widget:OnBeginDrag(nil); scroller.horizontalNormalizedPosition = 0.55; widget:OnEndDrag(nil)");
    EXPECT_EQ(Events(), c.events) << c.sensitivity;
  }
}

TEST_F(PageViewEnhanceTest, WithoutSmoothingTheSettleSnapsOnItsFirstFrame) {
  Make(false, "widget.needSmooth = false");
  Run("widget:InitPage(templ.sceneObject, 5, 1, Pages)");
  Run("widget:ChangePage(1)");
  // A single frame is enough here, where the smoothed tests run two.
  Frame();
  EXPECT_EQ(Run("return content.anchoredPosition.x"), "-200");
}

TEST_F(PageViewEnhanceTest, BadCountsRaiseAndASecondSetUpStartsOver) {
  Make(false, "widget.sensitivity = 3");
  EXPECT_EQ(Run("widget:InitPage(templ.sceneObject, 0, 1, Pages)"),
            "error: case.lua:1: InitPage failed for 'maxPage': must be 1 or more");
  // A start page past the end is clamped to the fifth, index 4, which has a neighbour on one side
  // only.
  Run("widget:InitPage(templ.sceneObject, 5, 9, Pages)");
  EXPECT_EQ(Events(), "PageCreate 3, PageCreate 4, PageTurn 4");
  Run("widget:InitPage(templ.sceneObject, 1, 1, Pages)");
  // The pages of the earlier set-up are gone from the content after this frame.
  Frame();
  EXPECT_EQ(Run("return content.transform.childCount"), "1");
  // The authored 3 is converted again, not the converted value: 0.5 / 2 * 2 = 0.5.
  Run("widget:InitPage(templ.sceneObject, 3, 1, Pages)");
  EXPECT_EQ(Run("return widget.sensitivity"), "0.5");
}

// Here the content's width follows the pages made so far, through the Row and FitToContent,
// instead of covering all ten from the start.
TEST_F(WidgetTest, TheOlderPageViewMakesAWindowOfPagesInARow) {
  Run("MakeView(CorvaneFramework.PageView, false, 200, 300)");
  Run(R"(
    templ.sizeBeyondAnchors = V(200, 300)
    local row = content.sceneObject:AddComponent(Engine.UI.Row)
    local fit = content.sceneObject:AddComponent(Engine.UI.FitToContent)
    fit.fitWidth = true
    widget.content = content
    events = {}
    widget:InitPage(templ.sceneObject, 10, 5, function(e, page, i) events[#events + 1] = e .. (i and (' ' .. i) or '') end)
  )");
  EXPECT_EQ(Run("return table.concat(events, ', ')"), "PageCreate 3, PageCreate 4, PageCreate 5, PageTurn 4");
  // Page 4 is the middle one of the three made, 3 to 5, hence 0.5.
  EXPECT_EQ(Run("return scroller.horizontalNormalizedPosition"), "0.5");
  // A drag ending at the last made page turns to it and makes the next one.
  Run("events = {}; widget:OnBeginDrag(nil); scroller.horizontalNormalizedPosition = 0.9; widget:OnEndDrag(nil)");
  EXPECT_EQ(Run("return table.concat(events, ', ')"), "DragBegin, PageTurn 5, PageCreate 6, DragEnd");
}

}  // namespace

namespace {

using corvane_test::WidgetTest;

// The mark's object stays inactive while its fields are filled, because a mark checks for its view
// as soon as it is created on an active object. It is switched on before InitPage sets the page
// count.
TEST_F(WidgetTest, APageMarkMakesOneDotPerPageAndFollowsTheTurns) {
  Run("MakeView(CorvaneFramework.PageViewEnhance, false, 200, 300)");
  Run(R"(
    templ.sizeBeyondAnchors = V(200, 300)
    local dots = Box('Dots', canvas.rect, V(0.5, 0), V(0.5, 0), V(0.5, 0), V(200, 20))
    dotTemplate = Box('Dot', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(10, 10)).sceneObject
    dotTemplate:AddComponent(Engine.UI.Toggle)
    dotTemplate:SetActive(false)
    local holder = Engine.SceneObject('Mark')
    holder:SetActive(false)
    mark = holder:AddComponent(CorvaneFramework.PageViewMark)
    mark.toggleGroup = dots.sceneObject:AddComponent(Engine.UI.ToggleSet)
    mark.togglePrefab = dotTemplate:GetComponent(Engine.UI.Toggle)
    mark.pageViewEnhance = widget
    mark.transform = dots
    holder:SetActive(true)
    widget:InitPage(templ.sceneObject, 4, 2, nil)
    function OnDots()
      local s = ''
      for i = 0, dots.transform.childCount - 1 do
        s = s .. (dots.transform:GetChild(i).sceneObject:GetComponent(Engine.UI.Toggle).isOn and '1' or '0')
      end
      return s
    end
  )");
  // Start page 2 of 4 is index 1, so the second dot is on.
  EXPECT_EQ(Run("return OnDots()"), "0100");
  Run("widget:ChangePage(2)");
  // Two steps on from index 1 is index 3; the earlier dot has gone off.
  EXPECT_EQ(Run("return OnDots()"), "0001");
  // A mark with no view says so at creation.
  Run("Engine.SceneObject('Lone'):AddComponent(CorvaneFramework.PageViewMark)");
  EXPECT_EQ(Texts(engine::MessageType::kError).back(),
            "PageViewMark failed for 'Lone': neither pageView nor pageViewEnhance is set");
}

}  // namespace
