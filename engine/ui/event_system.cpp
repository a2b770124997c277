/*
 * Delivers pointer events to the components of one object and plays whole clicks and drags on it
 * from code. An event is matched to a handler interface by dynamic_cast, so a component receives
 * just the events whose interfaces it implements. Execute is the single path to the handlers;
 * Click and Drag call it step by step with one PointerEventData, so what a handler writes there is
 * seen by later ones unless a step overwrites it. Nothing is kept between calls.
 */
#include "engine/ui/event_system.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/ui/pointer_handlers.h"

namespace engine {

namespace {
// Indexed by the numeric value of PointerEvent, so the order here must match the enum; both name
// conversions rely on it.
constexpr std::array<const char*, 8> kNames = {"OnPointerClick", "OnPointerDown", "OnPointerUp",
                                               "OnPointerEnter", "OnPointerExit", "OnBeginDrag",
                                               "OnDrag",         "OnEndDrag"};

// Whether `c` implements handler interface H; calls it when `data` is given.
template <class H, class F>
bool Try(Component* c, PointerEventData* data, F call) {
  auto* h = dynamic_cast<H*>(c);
  if (!h) return false;
  if (data) call(*h, *data);
  return true;
}

// With null data this only asks whether the component handles the event; with data it also makes
// the call. A new event needs a case here and a name in kNames.
bool Dispatch(Component* c, PointerEvent event, PointerEventData* data) {
  switch (event) {
    case PointerEvent::kPointerClick:
      return Try<PointerClickHandler>(c, data, [](auto& h, auto& d) { h.OnPointerClick(d); });
    case PointerEvent::kPointerDown:
      return Try<PointerDownHandler>(c, data, [](auto& h, auto& d) { h.OnPointerDown(d); });
    case PointerEvent::kPointerUp:
      return Try<PointerUpHandler>(c, data, [](auto& h, auto& d) { h.OnPointerUp(d); });
    case PointerEvent::kPointerEnter:
      return Try<PointerEnterHandler>(c, data, [](auto& h, auto& d) { h.OnPointerEnter(d); });
    case PointerEvent::kPointerExit:
      return Try<PointerExitHandler>(c, data, [](auto& h, auto& d) { h.OnPointerExit(d); });
    case PointerEvent::kBeginDrag:
      return Try<BeginDragHandler>(c, data, [](auto& h, auto& d) { h.OnBeginDrag(d); });
    case PointerEvent::kDrag:
      return Try<DragHandler>(c, data, [](auto& h, auto& d) { h.OnDrag(d); });
    case PointerEvent::kEndDrag:
      return Try<EndDragHandler>(c, data, [](auto& h, auto& d) { h.OnEndDrag(d); });
  }
  return false;
}

// The const_cast serves the dynamic_cast alone: the null data means that no handler runs.
bool Receives(const Component* c, PointerEvent event) {
  return c && !c->IsDestroyed() && c->IsActiveAndEnabled() &&
         Dispatch(const_cast<Component*>(c), event, nullptr);
}

float RealNow() {
  Engine* e = Engine::CurrentOrNull();
  return e ? static_cast<float>(e->GetTime().RealSinceStart()) : 0.0f;
}
}  // namespace

// Names must match exactly, case included: "OnDrag" is at index 6 and so becomes the event with
// value 6.
std::optional<PointerEvent> PointerEventFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<PointerEvent>(i);
  }
  return std::nullopt;
}

const char* PointerEventName(PointerEvent event) {
  return kNames[static_cast<std::size_t>(event)];
}

int EventSystem::Execute(SceneObject& target, PointerEvent event, PointerEventData& data) {
  if (target.IsDestroyed() || !target.IsActiveInHierarchy()) return 0;
  // Receivers are collected before any handler runs, because a handler may add or remove
  // components and upset a walk by index. A component added during delivery does not get this
  // event.
  std::vector<Handle<Component>> receivers;
  for (std::size_t i = 0; i < target.ComponentCount(); ++i) {
    Component* c = target.ComponentAt(i);
    if (Receives(c, event)) receivers.emplace_back(c);
  }
  int delivered = 0;
  for (const auto& handle : receivers) {
    // An earlier handler may have disabled or destroyed this one, or deactivated the object.
    Component* c = handle.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    Dispatch(c, event, &data);
    // Counts only handlers really called: if the first of two receivers disables the second, the
    // result is 1.
    ++delivered;
  }
  return delivered;
}

int EventSystem::Execute(SceneObject& target, std::string_view eventName, PointerEventData& data) {
  auto event = PointerEventFromName(eventName);
  if (!event)
    throw std::invalid_argument("Execute failed for '" + std::string(eventName) + "': unknown event");
  return Execute(target, *event, data);
}

// Applies the same test as the gathering loop in Execute, without running a handler.
bool EventSystem::HasHandler(const SceneObject& target, PointerEvent event) {
  if (!target.IsActiveInHierarchy()) return false;
  for (std::size_t i = 0; i < target.ComponentCount(); ++i) {
    if (Receives(target.ComponentAt(i), event)) return true;
  }
  return false;
}

// Sends enter, down, up, click and exit straight to the target. The position is passed on in the
// data but not tested against the target's area. If the object is switched off midway, Execute
// returns 0 for the remaining steps.
void EventSystem::Click(SceneObject& target, Vector2 position, PointerButton button) {
  Handle<SceneObject> keep(&target);
  PointerEventData data;
  data.position = position;
  data.pressPosition = position;
  data.button = button;
  data.pointerEnter = keep;
  // Each step re-checks the object: a handler may destroy it or switch it off mid-gesture.
  if (keep) Execute(*keep, PointerEvent::kPointerEnter, data);
  data.pointerPress = keep;
  data.eligibleForClick = true;
  if (keep) Execute(*keep, PointerEvent::kPointerDown, data);
  if (keep) Execute(*keep, PointerEvent::kPointerUp, data);
  // Count and time are filled in just before the click step, after down and up have been
  // delivered.
  data.clickCount = 1;
  data.clickTime = RealNow();
  if (keep) Execute(*keep, PointerEvent::kPointerClick, data);
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  if (keep) Execute(*keep, PointerEvent::kPointerExit, data);
}

void EventSystem::Drag(SceneObject& target, Vector2 from, Vector2 to, int steps) {
  // At least one step keeps the division below valid; with 0 steps asked for, a single drag goes
  // straight to the end.
  if (steps < 1) steps = 1;
  Handle<SceneObject> keep(&target);
  PointerEventData data;
  data.position = from;
  data.pressPosition = from;
  data.pointerEnter = keep;
  if (keep) Execute(*keep, PointerEvent::kPointerEnter, data);
  data.pointerPress = keep;
  if (keep) Execute(*keep, PointerEvent::kPointerDown, data);
  data.pointerDrag = keep;
  data.dragging = true;
  if (keep) Execute(*keep, PointerEvent::kBeginDrag, data);
  const Vector2 step = (to - from) / static_cast<float>(steps);
  for (int i = 1; i <= steps; ++i) {
    // The last step takes the end point itself, so rounding in the multiplied steps cannot leave
    // the drag short. From (0,0) to (10,0) in 4 steps the positions are 2.5, 5, 7.5 and 10, each
    // with a delta of 2.5.
    const Vector2 next = i == steps ? to : from + step * static_cast<float>(i);
    data.delta = next - data.position;
    data.position = next;
    if (keep) Execute(*keep, PointerEvent::kDrag, data);
  }
  // The pointer rests at the end point by now, so the end-drag and up handlers see no movement.
  data.delta = {};
  if (keep) Execute(*keep, PointerEvent::kEndDrag, data);
  // Cleared after end-drag and before up, so end-drag handlers still see the drag as running while
  // up handlers do not. No click follows.
  data.dragging = false;
  data.pointerDrag = nullptr;
  if (keep) Execute(*keep, PointerEvent::kPointerUp, data);
  data.pointerPress = nullptr;
  if (keep) Execute(*keep, PointerEvent::kPointerExit, data);
}

}  // namespace engine
