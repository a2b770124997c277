// Scroll containers: drags, inertia, elastic and clamped ends, the "moved" signal and normalized positions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/layout/layout_group.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/scroll/scroller.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

class Clicks : public Component, public PointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override { ++count; }
  int count = 0;
};

// A 400x400 viewport in the middle of the screen (y 440..840) over content 1000 high, anchored at the
// viewport's top: 600 of it hidden below at first.
class ScrollerTest : public UiTest {
 protected:
  ScrollerTest() {
    view = MakeBox("View", nullptr, {360, 640}, {400, 400});
    view->SetPickable(true);
    view->Owner().AddComponent<ClipRect>();
    content = MakeRect("Content", view, {0, 1}, {1, 1}, {0, 1}, {0, 1000});
    scroller = view->Owner().AddComponent<Scroller>();
    scroller->SetContent(content);
    scroller->SetHorizontal(false);
    scroller->Moved().AddListener([this](Vector2 p) { moves.push_back(p.y); });
  }
  float Y() const { return content->AnchoredPosition().y; }

  LayoutRect* view;
  LayoutRect* content;
  Scroller* scroller;
  std::vector<float> moves;
};

TEST_F(ScrollerTest, InertiaDecaysByTheDecelerationRatePerSecond) {
  struct Case {
    float rate;
  } cases[] = {{0.135f}, {0.5f}, {0.9f}};
  for (const Case& c : cases) {
    content->SetAnchoredPosition({0, 100});
    scroller->SetDecelerationRate(c.rate);
    scroller->SetVelocity({0, 300});
    Frame(4);  // one second
    EXPECT_NEAR(scroller->Velocity().y, 300 * c.rate, 300 * c.rate * 1e-4f) << c.rate;
    // Each quarter second moved by the velocity after that quarter's decay.
    const float q = std::pow(c.rate, 0.25f);
    const float travelled = 300 * 0.25f * (q + q * q + q * q * q + q * q * q * q);
    EXPECT_NEAR(Y(), 100 + travelled, 0.01f) << c.rate;
    scroller->StopMotion();
    Frame();
    EXPECT_EQ(scroller->Velocity(), (Vector2{}));
  }
  scroller->SetInertia(false);
  scroller->SetVelocity({0, 300});
  const float before = Y();
  Frame();
  EXPECT_EQ(Y(), before);
}

TEST_F(ScrollerTest, ElasticContentPulledPastTheEndSpringsBackToExactlyTheEnd) {
  // Down by 100 from the top end: the content follows with resistance.
  In().Swipe({360, 640}, {360, 540}, 5);
  Frame(6);
  EXPECT_LT(Y(), 0);
  EXPECT_GT(Y(), -90);
  Frame(8);
  EXPECT_EQ(Y(), 0);
  EXPECT_EQ(scroller->Velocity(), (Vector2{}));
  // And past the bottom end (600 hidden), by a fling upwards.
  In().Swipe({360, 500}, {360, 1200}, 2);
  Frame(30);
  EXPECT_EQ(Y(), 600);
}

TEST_F(ScrollerTest, ClampedContentNeverPassesAnEnd) {
  scroller->SetMovement(Scroller::Movement::kClamped);
  scroller->SetDecelerationRate(0.5f);
  float lowest = 0, highest = 0;
  scroller->Moved().AddListener([&](Vector2) {
    lowest = std::min(lowest, Y());
    highest = std::max(highest, Y());
  });
  In().Swipe({360, 640}, {360, 540}, 5);
  Frame(8);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(Y(), 0);
  In().Swipe({360, 450}, {360, 830}, 2);
  for (int i = 0; i < 30; ++i) {
    Frame();
    ASSERT_LE(Y(), 600);
    ASSERT_GE(Y(), 0);
  }
  EXPECT_EQ(highest, 600);
  EXPECT_EQ(Y(), 600);
  In().PointerMove({360, 640});
  In().Wheel({0, -1000});
  Frame();
  EXPECT_EQ(Y(), 600);
}

TEST_F(ScrollerTest, MovedFiresOncePerFrameOnlyWhenSomethingMoved) {
  Frame();
  moves.clear();
  In().PointerDown({360, 500});
  In().PointerMove({360, 520});
  In().PointerMove({360, 530});
  In().PointerMove({360, 540});
  Frame();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(Y(), 20);  // the pointer's travel since the drag began at 520
  EXPECT_FLOAT_EQ(moves[0], 1 - 20.0f / 600);
  scroller->SetInertia(false);
  In().PointerUp({360, 540});
  Frame(3);
  EXPECT_EQ(moves.size(), 1u);
  // Writing the normalized position moves it: heard in that frame's late update.
  scroller->SetVerticalNormalizedPosition(0.5f);
  EXPECT_EQ(Y(), 300);
  Frame(2);
  EXPECT_EQ(moves.size(), 2u);
}

TEST_F(ScrollerTest, ADragThatStartsOnAButtonInsideScrollsAndDoesNotClick) {
  LayoutRect* button = MakeRect("Button", content, {0, 1}, {0, 1}, {0, 1}, {200, 100}, {0, 0});
  button->SetPickable(true);
  auto* clicks = button->Owner().AddComponent<Clicks>();
  In().PointerDown({100 + 160, 800});
  In().PointerUp({100 + 160, 800});
  Frame();
  EXPECT_EQ(clicks->count, 1);
  scroller->SetInertia(false);
  In().Swipe({260, 800}, {260, 900}, 4);
  Frame(6);
  EXPECT_EQ(clicks->count, 1);
  EXPECT_EQ(Y(), 75);  // from where the drag began, the first move past the threshold (825)
  EXPECT_FLOAT_EQ(scroller->VerticalNormalizedPosition(), 1 - 75.0f / 600);
}

TEST_F(ScrollerTest, NormalizedPositionIsZeroOrOneWhenTheContentFitsAndReadsAnUpToDateLayout) {
  EXPECT_EQ(scroller->VerticalNormalizedPosition(), 1);
  scroller->SetVerticalNormalizedPosition(0);
  EXPECT_EQ(Y(), 600);
  EXPECT_EQ(scroller->VerticalNormalizedPosition(), 0);

  // Content sized by its children: reading the position lays it out first, without a frame.
  content->SetAnchoredPosition({0, 0});
  auto* column = content->Owner().AddComponent<Column>();
  content->Owner().AddComponent<FitToContent>()->SetFitsHeight(true);
  for (int i = 0; i < 2; ++i) MakeRect("Row" + std::to_string(i), content, {0, 1}, {0, 1}, {0, 1}, {100, 150});
  EXPECT_EQ(scroller->VerticalNormalizedPosition(), 0);
  EXPECT_EQ(content->Size().y, 300);
  content->SetAnchoredPosition({0, -20});
  EXPECT_EQ(scroller->VerticalNormalizedPosition(), 1);
  content->SetAnchoredPosition({0, 20});
  for (int i = 2; i < 6; ++i) MakeRect("Row" + std::to_string(i), content, {0, 1}, {0, 1}, {0, 1}, {100, 150});
  column->SetSpacing(0);
  EXPECT_FLOAT_EQ(scroller->VerticalNormalizedPosition(), 1 - 20.0f / 500);
}

TEST_F(ScrollerTest, ACloneScrollsItsOwnContentWithTheSameSettings) {
  scroller->SetMovement(Scroller::Movement::kClamped);
  scroller->SetDecelerationRate(0.25f);
  scroller->Moved().AddAuthored([](Vector2) {});
  SceneObject* copy = SceneObject::Clone(view->Owner(), &canvas->Rect().GetTransform());
  auto* other = copy->GetComponent<Scroller>();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Content(), copy->GetTransform().Find("Content")->Owner().GetComponent<LayoutRect>());
  EXPECT_EQ(other->Viewport(), copy->GetComponent<LayoutRect>());
  EXPECT_EQ(other->GetMovement(), Scroller::Movement::kClamped);
  EXPECT_EQ(other->DecelerationRate(), 0.25f);
  EXPECT_EQ(other->Moved().AuthoredCount(), 1u);
  EXPECT_EQ(other->Moved().ListenerCount(), 0u);
  other->SetVerticalNormalizedPosition(0);
  EXPECT_EQ(Y(), 0);
}

// A scroller that moves its content half as far as the pointer, through the travel hook.
class SlowScroller : public Scroller {
 protected:
  Vector2 DragTravel(Vector2 pointerTravel) const override { return pointerTravel * 0.5f; }
};

TEST_F(ScrollerTest, ADerivedScrollerScalesTheDragTravel) {
  scroller->SetEnabled(false);
  auto* slow = view->Owner().AddComponent<SlowScroller>();
  slow->SetContent(content);
  slow->SetInertia(false);
  In().Swipe({360, 500}, {360, 610}, 2);
  Frame(4);
  EXPECT_EQ(Y(), 27.5f);  // half of the 55 travelled after the drag began at 555
}

TEST_F(ScrollerTest, BarsFollowTheContentAndMoveIt) {
  SceneObject* barObject = SceneObject::Create("Bar", &canvas->Rect().GetTransform());
  auto* bar = barObject->AddComponent<ScrollBar>();
  scroller->SetVerticalBar(bar);
  scroller->SetVerticalNormalizedPosition(0.25f);
  Frame();
  EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
  EXPECT_FLOAT_EQ(bar->HandleSize(), 0.4f);
  bar->SetValue(1);
  EXPECT_EQ(Y(), 0);
}

}  // namespace
}  // namespace engine::testing
