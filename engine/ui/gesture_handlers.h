// Receivers of the gestures beyond the eight pointer and drag events: the wheel, the moment a drag may
// start (the pointer went down on an object that takes drags, before the threshold decides), submit, and
// a keyboard's typed text and done key for the field being edited.
// A component takes part by also deriving from the interface, as with the pointer handlers.
#pragma once

#include <string_view>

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

// The pointer router hands the keyboard to the last object it delivered a click to, and there to the
// receivers that are editing (a text field a click began editing).
class TextInputHandler {
 public:
  virtual ~TextInputHandler() = default;
  virtual bool IsEditing() const = 0;
  virtual void OnTextInput(std::string_view typed) = 0;
  // The keyboard's done key.
  virtual void OnEditDone() = 0;
};

}  // namespace engine
