// Pointer and drag events reach the handler components of one object, in component order.
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_handlers.h"

namespace {

using engine::EventSystem;
using engine::PointerEvent;
using engine::PointerEventData;
using engine::SceneObject;
using engine::Vector2;

using Log = std::vector<std::string>;

// Takes every pointer and drag event and writes "<label>:<event>" to a shared log.
class Recorder : public engine::Component,
                 public engine::PointerClickHandler,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  // The log is shared between recorders and not owned by them, so the order of its entries shows
  // the order of delivery across components.
  Recorder(Log* log, std::string label) : log_(log), label_(std::move(label)) {}
  void OnPointerClick(PointerEventData& d) override { Note("OnPointerClick", d); }
  void OnPointerDown(PointerEventData& d) override { Note("OnPointerDown", d); }
  void OnPointerUp(PointerEventData& d) override { Note("OnPointerUp", d); }
  void OnPointerEnter(PointerEventData& d) override { Note("OnPointerEnter", d); }
  void OnPointerExit(PointerEventData& d) override { Note("OnPointerExit", d); }
  void OnBeginDrag(PointerEventData& d) override { Note("OnBeginDrag", d); }
  void OnDrag(PointerEventData& d) override { Note("OnDrag", d); }
  void OnEndDrag(PointerEventData& d) override { Note("OnEndDrag", d); }

  // Copies of the data as it was at each event, since the handlers receive it by reference. The
  // index counts this recorder's own events, and clearing the log does not clear this list.
  std::vector<PointerEventData> seen;
  // Optional hook that lets a test act in the middle of a delivery, for instance by destroying a
  // component or throwing.
  std::function<void()> onEvent;

 private:
  // Every handler ends up here. The hook runs last, so the event is already recorded when the hook
  // throws.
  void Note(const char* event, const PointerEventData& d) {
    log_->push_back(label_ + ":" + event);
    seen.push_back(d);
    if (onEvent) onEvent();
  }
  Log* log_;
  std::string label_;
};

// Implements the click interface alone, so it has to be skipped for each other event.
class ClickOnly : public engine::Component, public engine::PointerClickHandler {
 public:
  explicit ClickOnly(Log* log) : log_(log) {}
  void OnPointerClick(PointerEventData&) override { log_->push_back("click-only"); }

 private:
  Log* log_;
};

// Placed between handlers to show that a plain component is neither called nor counted.
class NotAHandler : public engine::Component {};

// Each test gets its own engine and an empty log, so objects from one test cannot receive the
// events of another.
class EventSystemTest : public testing::Test {
 protected:
  EventSystemTest() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
  }
  std::unique_ptr<engine::Engine> engine_;
  Log log;
};

TEST_F(EventSystemTest, DeliversToEveryHandlerOfTheObjectInComponentOrder) {
  auto* obj = SceneObject::Create("Button");
  obj->AddComponent<Recorder>(&log, "a");
  obj->AddComponent<NotAHandler>();
  obj->AddComponent<ClickOnly>(&log);
  obj->AddComponent<Recorder>(&log, "b");
  auto* other = SceneObject::Create("Other");
  other->AddComponent<Recorder>(&log, "other");

  PointerEventData data;
  // The result is the number of handlers called: a, click-only and b make 3. The recorder on the
  // other object must stay silent.
  EXPECT_EQ(EventSystem::Execute(*obj, PointerEvent::kPointerClick, data), 3);
  EXPECT_EQ(log, (Log{"a:OnPointerClick", "click-only", "b:OnPointerClick"}));

  log.clear();
  // The overload that takes a name finds the same handlers as the enum would. Only the two
  // recorders take a press, so the count drops to 2.
  EXPECT_EQ(EventSystem::Execute(*obj, "OnPointerDown", data), 2);
  EXPECT_EQ(log, (Log{"a:OnPointerDown", "b:OnPointerDown"}));
}

TEST_F(EventSystemTest, SkipsDisabledHandlersAndInactiveObjects) {
  auto* obj = SceneObject::Create("Button");
  auto* a = obj->AddComponent<Recorder>(&log, "a");
  obj->AddComponent<Recorder>(&log, "b");
  a->SetEnabled(false);
  PointerEventData data;
  EXPECT_EQ(EventSystem::Execute(*obj, PointerEvent::kPointerUp, data), 1);
  EXPECT_EQ(log, (Log{"b:OnPointerUp"}));
  // One enabled handler is enough: a is disabled, but b still answers for the object.
  EXPECT_TRUE(EventSystem::HasHandler(*obj, PointerEvent::kPointerUp));

  log.clear();
  // An inactive object silences all its handlers, including the enabled b, and HasHandler agrees
  // with Execute on that.
  obj->SetActive(false);
  EXPECT_EQ(EventSystem::Execute(*obj, PointerEvent::kPointerUp, data), 0);
  EXPECT_FALSE(EventSystem::HasHandler(*obj, PointerEvent::kPointerUp));
  EXPECT_TRUE(log.empty());
}

TEST_F(EventSystemTest, EventNamesRoundTripAndUnknownNamesAreRefused) {
  for (const char* name : {"OnPointerClick", "OnPointerDown", "OnPointerUp", "OnPointerEnter",
                           "OnPointerExit", "OnBeginDrag", "OnDrag", "OnEndDrag"}) {
    auto event = engine::PointerEventFromName(name);
    ASSERT_TRUE(event) << name;
    EXPECT_STREQ(engine::PointerEventName(*event), name);
  }
  auto* obj = SceneObject::Create("Button");
  PointerEventData data;
  // Names must match exactly: an empty one, one in the wrong case, an event that is not a pointer
  // event and one with a trailing space are all refused. The object has no handlers, so the error
  // does not depend on finding one.
  for (const char* bad : {"", "onpointerclick", "OnSubmit", "OnPointerClick "}) {
    EXPECT_FALSE(engine::PointerEventFromName(bad)) << bad;
    // A plain try block instead of EXPECT_THROW, because the message has to be checked too. The
    // failure line is reached only if nothing was thrown.
    try {
      EventSystem::Execute(*obj, bad, data);
      ADD_FAILURE() << "no error for '" << bad << "'";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "Execute failed for '" + std::string(bad) + "': unknown event");
    }
  }
}

TEST_F(EventSystemTest, AHandlerThatDestroysOrAddsReceiversChangesOnlyLaterEvents) {
  auto* obj = SceneObject::Create("Button");
  auto* first = obj->AddComponent<Recorder>(&log, "first");
  auto* doomed = obj->AddComponent<Recorder>(&log, "doomed");
  // Runs in the middle of the delivery: it destroys a receiver still waiting for its turn and adds
  // a new one. The pointer is cleared so that another run would not destroy the same component
  // twice.
  first->onEvent = [&] {
    if (doomed) engine::Object::DestroyImmediate(doomed);
    doomed = nullptr;
    obj->AddComponent<Recorder>(&log, "late");
  };
  PointerEventData data;
  // Only the first handler counts. The destroyed one is skipped, and the one added during the
  // delivery is not called until the next event.
  EXPECT_EQ(EventSystem::Execute(*obj, PointerEvent::kPointerEnter, data), 1);
  EXPECT_EQ(log, (Log{"first:OnPointerEnter"}));
  // Without this the exit event would run the hook again and add another recorder.
  first->onEvent = nullptr;
  log.clear();
  EventSystem::Execute(*obj, PointerEvent::kPointerExit, data);
  EXPECT_EQ(log, (Log{"first:OnPointerExit", "late:OnPointerExit"}));
}

TEST_F(EventSystemTest, AFailingHandlerEndsTheDeliveryAndReachesTheCaller) {
  auto* obj = SceneObject::Create("Button");
  auto* first = obj->AddComponent<Recorder>(&log, "first");
  obj->AddComponent<Recorder>(&log, "second");
  first->onEvent = [] { throw std::runtime_error("handler failed"); };
  PointerEventData data;
  // The exception passes through Execute unchanged, and the second handler is never reached.
  EXPECT_THROW(EventSystem::Execute(*obj, PointerEvent::kPointerClick, data), std::runtime_error);
  EXPECT_EQ(log, (Log{"first:OnPointerClick"}));
}

TEST_F(EventSystemTest, AHandlerThatDestroysItsObjectEndsAGesture) {
  auto* obj = SceneObject::Create("Button");
  auto* r = obj->AddComponent<Recorder>(&log, "r");
  r->onEvent = [&] {
    // Acts on the press only, so the enter event goes through normally first.
    if (log.back() == "r:OnPointerDown") engine::Object::DestroyImmediate(obj);
  };
  EventSystem::Click(*obj, {1, 2});
  // Once the object is gone, the rest of the gesture is dropped: no release, click or exit
  // follows.
  EXPECT_EQ(log, (Log{"r:OnPointerEnter", "r:OnPointerDown"}));
}

TEST_F(EventSystemTest, AClickIsEnterDownUpClickExitAtOnePoint) {
  auto* obj = SceneObject::Create("Button");
  auto* r = obj->AddComponent<Recorder>(&log, "r");
  EventSystem::Click(*obj, {30, 40}, engine::PointerButton::kRight);
  EXPECT_EQ(log, (Log{"r:OnPointerEnter", "r:OnPointerDown", "r:OnPointerUp", "r:OnPointerClick",
                      "r:OnPointerExit"}));
  // The five events are stored in order, so index 1 is the press, 3 the click and 4 the exit.
  const PointerEventData& click = r->seen[3];
  EXPECT_EQ(click.position, Vector2(30, 40));
  EXPECT_EQ(click.pressPosition, Vector2(30, 40));
  EXPECT_EQ(click.delta, Vector2(0, 0));
  EXPECT_EQ(click.button, engine::PointerButton::kRight);
  EXPECT_EQ(click.clickCount, 1);
  EXPECT_EQ(click.pointerPress, obj);
  EXPECT_EQ(r->seen[1].pointerPress, obj);
  // The pressed object is known from the press through the click and is cleared by the time of the
  // exit.
  EXPECT_EQ(r->seen[4].pointerPress, nullptr);
}

TEST_F(EventSystemTest, ADragMovesInEqualStepsFromThePressPointWithoutAClick) {
  auto* obj = SceneObject::Create("Panel");
  auto* r = obj->AddComponent<Recorder>(&log, "r");
  // The way from (10, 10) to (40, 70) is (30, 60), so three steps move by (10, 20) each.
  EventSystem::Drag(*obj, {10, 10}, {40, 70}, 3);
  EXPECT_EQ(log, (Log{"r:OnPointerEnter", "r:OnPointerDown", "r:OnBeginDrag", "r:OnDrag", "r:OnDrag",
                      "r:OnDrag", "r:OnEndDrag", "r:OnPointerUp", "r:OnPointerExit"}));
  // Enter, press and begin take indexes 0 to 2, so the three drags are 3 to 5, followed by the end
  // at 6 and the release at 7. The press position stays where the drag began.
  for (int i = 3; i <= 5; ++i) {
    EXPECT_EQ(r->seen[i].delta, Vector2(10, 20)) << i;
    EXPECT_EQ(r->seen[i].pressPosition, Vector2(10, 10));
    EXPECT_TRUE(r->seen[i].dragging);
    EXPECT_EQ(r->seen[i].pointerDrag, obj);
  }
  EXPECT_EQ(r->seen[5].position, Vector2(40, 70));
  EXPECT_EQ(r->seen[6].position, Vector2(40, 70));
  // The release comes after the end of the drag, so the flag is already off.
  EXPECT_FALSE(r->seen[7].dragging);

  log.clear();
  EventSystem::Drag(*obj, {0, 0}, {5, 0}, 0);  // at least one drag
  EXPECT_EQ(std::count(log.begin(), log.end(), "r:OnDrag"), 1);
}

}  // namespace
