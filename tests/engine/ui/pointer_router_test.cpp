// Pointer routing: the hit test, enter/exit, down/up/click, drags past the threshold and the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/gesture_handlers.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/pointer_handlers.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Takes every pointer event and writes "<name>.<event>" to a shared log.
class Taker : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public PointerEnterHandler,
              public PointerExitHandler {
 public:
  // The log is borrowed and must outlive the component. Sharing one between takers is what lets a
  // test compare the order of events across objects.
  Taker(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }

 protected:
  void Note(const char* what) { log_->push_back(name_ + "." + what); }
  std::vector<std::string>* log_;
  std::string name_;
};

// The button's Taker has none of these drag and wheel interfaces, so such events pass it by and
// reach the list, its parent.
class Dragger : public Taker, public DragStartHandler, public BeginDragHandler, public DragHandler,
                public EndDragHandler, public WheelHandler {
 public:
  using Taker::Taker;
  void OnDragMayStart(PointerEventData&) override { Note("maystart"); }
  void OnBeginDrag(PointerEventData& d) override {
    Note("begin");
    begin = d.position;
  }
  void OnDrag(PointerEventData& d) override {
    Note("drag");
    // Summing the deltas shows whether a move was lost or counted twice: the total must equal the
    // pointer's whole path.
    travelled += d.delta;
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnWheel(PointerEventData& d) override {
    Note("wheel");
    wheel += d.scrollDelta;
  }
  // The start position is overwritten by each new drag, while the two sums keep growing for the
  // component's life.
  Vector2 begin, travelled, wheel;
};

class PointerRouterTest : public UiTest {
 protected:
  // The list covers x 160 to 560 and y 440 to 840; the button inside it covers x 310 to 410 and y
  // 615 to 665. The points used in the tests are chosen against these edges.
  PointerRouterTest() {
    list = MakeBox("List", nullptr, {360, 640}, {400, 400});
    list->SetPickable(true);
    dragger = list->Owner().AddComponent<Dragger>(&log, "list");
    button = MakeBox("Button", list, {360, 640}, {100, 50});
    button->SetPickable(true);
    button->Owner().AddComponent<Taker>(&log, "button");
  }
  LayoutRect* list;
  LayoutRect* button;
  Dragger* dragger;
};

TEST_F(PointerRouterTest, HitTestFindsTheTopMostPickedActiveRectangle) {
  // This box covers x 330 to 430, so it overlaps the button from 330 to 410. At x = 320 the button
  // is alone over the list; at 370 both are hit and the later sibling is on top.
  LayoutRect* later = MakeBox("Later", list, {380, 640}, {100, 50});
  later->SetPickable(true);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {320, 640}), &button->Owner());
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {370, 640}), &later->Owner());
  EXPECT_EQ(PointerRouter::HitTestAll(*engine_, {370, 640}),
            (std::vector<SceneObject*>{&later->Owner(), &button->Owner(), &list->Owner()}));
  // From here the stack at one point is peeled from the top: first by deactivating an object, then
  // by clearing the pickable flag. Either one lets the hit fall through to what lies below.
  later->Owner().SetActive(false);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {370, 640}), &button->Owner());
  button->SetPickable(false);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {370, 640}), &list->Owner());
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {10, 10}), nullptr);

  // A canvas of a higher sort order is on top; an inactive one is not hit.
  SceneObject* popupObject = SceneObject::Create("Popup");
  auto* popup = popupObject->AddComponent<Canvas>();
  popup->SetSortOrder(5);
  SceneObject* blocker = SceneObject::Create("Blocker", &popup->Rect().GetTransform());
  auto* blockerRect = blocker->AddComponent<LayoutRect>();
  // Anchors across the whole canvas with nothing added make the blocker cover every point of it,
  // so the sort order alone decides who is hit.
  blockerRect->SetAnchors({0, 0}, {1, 1});
  blockerRect->SetSizeBeyondAnchors({0, 0});
  blockerRect->SetPickable(true);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {370, 640}), blocker);
  popup->SetSortOrder(-1);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {370, 640}), &list->Owner());
  // The order goes back to 5 first. Left at -1, the popup would lose anyway and the check would
  // say nothing about being inactive.
  popup->SetSortOrder(5);
  popupObject->SetActive(false);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {370, 640}), &list->Owner());
}

TEST_F(PointerRouterTest, ARectangleClippedOutOfItsViewportIsNotPicked) {
  list->Owner().AddComponent<ClipRect>();
  button->GetTransform().SetPosition({360, 900, 0});  // above the list's top edge at 840
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {360, 900}), nullptr);
  button->GetTransform().SetPosition({360, 830, 0});  // straddling the edge
  // The button now reaches from 805 to 855 and the clip ends at 840. Both 835 and 845 lie within
  // its rectangle, but the second is in the part cut off.
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {360, 835}), &button->Owner());
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {360, 845}), nullptr);
}

TEST_F(PointerRouterTest, ATapClicksOnlyWhenReleasedOverThePressedObject) {
  // Press and release are queued before a single frame, and both must still be routed in order.
  // The release is a little off the press point but still over the button.
  In().PointerDown({360, 640});
  In().PointerUp({362, 641});
  Frame();
  // Enter goes to the hit object and then to its parent, but down stops at the button, which
  // handles it. The list, which does handle drags, is told separately that one may start.
  EXPECT_EQ(log, (std::vector<std::string>{"button.enter", "list.enter", "button.down", "list.maystart",
                                           "button.up", "button.click"}));
  log.clear();
  // Pressed on the button, released off it (but within the drag threshold of nothing that drags there).
  In().PointerDown({360, 640});
  Frame();
  // The pressed object still gets its up, without a click. The jump is long, yet it arrives with
  // the release and not as a move, so no drag begins.
  In().PointerUp({20, 20});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"button.down", "list.maystart", "button.up", "button.exit",
                                           "list.exit"}));
}

TEST_F(PointerRouterTest, ADragThatStartsOnAButtonGoesToTheListAndCancelsTheClick) {
  // Sixty pixels in six steps makes 10 per move.
  In().Swipe({360, 640}, {360, 700}, 6);
  Frame(8);
  // When the drag begins the button gets its up at once, and no click follows at the end. Its top
  // edge is at 665, so the third move, to 670, leaves it, and the exit comes before that move's
  // drag. The list is never left, as 700 is below its top at 840.
  EXPECT_EQ(log, (std::vector<std::string>{"button.enter", "list.enter", "button.down", "list.maystart",
                                           "button.up", "list.begin", "list.drag", "list.drag", "button.exit",
                                           "list.drag", "list.drag", "list.drag", "list.drag", "list.end"}));
  // Begin-drag came when the pointer had moved 10 pixels, with a drag for that same move.
  EXPECT_EQ(dragger->begin, (Vector2{360, 650}));
  EXPECT_EQ(dragger->travelled, (Vector2{0, 60}));
}

TEST_F(PointerRouterTest, ThresholdIsAdjustableAndMovesBelowItStayATap) {
  PointerRouter::Of(*engine_).SetDragThreshold(100);
  // The 20 pixels would start a drag at the default threshold, as the 10-pixel move in the test
  // above does. The end point of 660 is still under the button's top edge at 665, so the release
  // can click.
  In().Swipe({360, 640}, {360, 660}, 2);
  Frame(4);
  EXPECT_EQ(log.back(), "button.click");
  EXPECT_THROW(PointerRouter::Of(*engine_).SetDragThreshold(-1), std::invalid_argument);
}

TEST_F(PointerRouterTest, TheWheelGoesToTheNearestTakerUnderTheMouse) {
  // The wheel call carries no position, so the pointer has to be placed over the button first.
  In().PointerMove({360, 640});
  In().Wheel({0, 3});
  Frame();
  EXPECT_EQ(dragger->wheel, (Vector2{0, 3}));
  EXPECT_EQ(log.back(), "list.wheel");
}

TEST_F(PointerRouterTest, HandlersThatDestroyOrThrowDoNotStopTheRouting) {
  class Bomb : public Component, public PointerDownHandler {
   public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  // Sits on the same object as the button's Taker, so the throw happens while that object's down
  // is being delivered.
  button->Owner().AddComponent<Bomb>();
  In().PointerDown({360, 640});
  In().PointerUp({360, 640});
  Frame();
  // The exception ends up as one logged message instead of leaving Frame(), and the later up and
  // click still arrive.
  EXPECT_EQ(Count(MessageType::kException), 1);
  EXPECT_EQ(log.back(), "button.click");
  log.clear();
  // The pressed object dies before the pointer lifts: the up reaches nobody, nothing breaks.
  In().PointerDown({360, 640});
  // This frame delivers the down, so the button is already the pressed object when it is
  // destroyed.
  Frame();
  Object::Destroy(&button->Owner());
  Frame();
  In().PointerUp({360, 640});
  Frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "button.click"), 0);
  // The second press set off the throwing handler again, which makes two. The up after the
  // destruction must add no third.
  EXPECT_EQ(Count(MessageType::kException), 2);
}

}  // namespace
}  // namespace engine::testing
