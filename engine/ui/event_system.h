// Delivers pointer and drag events to the handler components of a scene object.
//
// Execute hands one event to every component of the target that implements the event's interface, in
// component order, skipping components that are not active-and-enabled (and doing nothing on an inactive
// object). Receivers are collected before the first call, so a handler that adds components gets no
// extra call and one that destroys a later receiver outright is not called on a dead object. An exception
// escaping a handler ends the delivery and propagates to whoever raised the event (a script calling
// Execute gets it as its own error; the frame loop reports what escapes its input hooks).
//
// The simulation entries (Click, Drag) play a whole gesture on one object the way a pointer would, for
// tests and scripted runs; finding the object under a screen point comes with hit-testing.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

enum class PointerEvent {
  kPointerClick,
  kPointerDown,
  kPointerUp,
  kPointerEnter,
  kPointerExit,
  kBeginDrag,
  kDrag,
  kEndDrag
};

// "OnPointerClick", "OnPointerDown", ... "OnEndDrag"; nullopt for any other name.
std::optional<PointerEvent> PointerEventFromName(std::string_view name);
const char* PointerEventName(PointerEvent event);

class EventSystem {
 public:
  // The number of components that received the event.
  static int Execute(SceneObject& target, PointerEvent event, PointerEventData& data);
  // By handler name; an unknown name throws std::invalid_argument
  // ("Execute failed for '<name>': unknown event").
  static int Execute(SceneObject& target, std::string_view eventName, PointerEventData& data);
  // True when the object has an active-and-enabled receiver of the event.
  static bool HasHandler(const SceneObject& target, PointerEvent event);

  // Enter, down, up, click and exit at `position`, as a tap on the object.
  static void Click(SceneObject& target, Vector2 position, PointerButton button = PointerButton::kLeft);
  // Enter and down at `from`, begin-drag, `steps` drags of equal moves reaching `to` (at least one),
  // end-drag, up and exit at `to`. No click: the pointer moved.
  static void Drag(SceneObject& target, Vector2 from, Vector2 to, int steps = 1);
};

}  // namespace engine
