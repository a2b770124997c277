// Receivers of the gestures beyond the eight pointer and drag events: the wheel, the moment a drag may
// start (the pointer went down on an object that takes drags, before the threshold decides) and submit.
// A component takes part by also deriving from the interface, as with the pointer handlers.
#pragma once

#include "engine/ui/pointer_event_data.h"

namespace engine {

class WheelHandler {
 public:
  virtual ~WheelHandler() = default;
  virtual void OnWheel(PointerEventData& data) = 0;
};

class DragStartHandler {
 public:
  virtual ~DragStartHandler() = default;
  virtual void OnDragMayStart(PointerEventData& data) = 0;
};

class SubmitHandler {
 public:
  virtual ~SubmitHandler() = default;
  virtual void OnSubmit(PointerEventData& data) = 0;
};

}  // namespace engine
