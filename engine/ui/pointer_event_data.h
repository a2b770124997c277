// What a pointer or drag event tells its handlers: where the pointer is, how far it moved since the last
// event, where it was pressed, which button, and the objects the gesture is about.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

enum class PointerButton { kLeft = 0, kRight = 1, kMiddle = 2 };

struct PointerEventData {
  // Screen position in pixels, origin at the bottom left.
  Vector2 position;
  // Movement since the previous event of the same pointer.
  Vector2 delta;
  // Where the pointer went down.
  Vector2 pressPosition;
  PointerButton button = PointerButton::kLeft;
  // Touch or mouse id; -1 is the left mouse button, touches count from 0.
  int pointerId = -1;
  // Clicks in a quick series (1 for a single click).
  int clickCount = 0;
  // Real time of the last click, seconds since start-up.
  float clickTime = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  // Wheel movement of this event (wheel events only).
  Vector2 scrollDelta;
  // Handlers set this to tell later handlers the event is taken; delivery itself goes on regardless.
  bool used = false;
  // The object the pointer went down on, the one being dragged, the one under the pointer.
  Handle<SceneObject> pointerPress;
  Handle<SceneObject> pointerDrag;
  Handle<SceneObject> pointerEnter;

  void Use() { used = true; }
};

}  // namespace engine
