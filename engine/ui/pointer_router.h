// Routes the pointer entries of the engine's input to the UI under the pointer, at frame start.
//
// Hit test: canvases from the last drawn to the first; within a canvas, objects from the last drawn to
// the first (children after their parent, siblings in order, so a later child is on top); only active
// objects whose rectangle is picked, contains the point and lies inside every ClipRect above it.
//
// Per pointer: moving over objects raises enter and exit on the objects under it and their ancestors.
// A down goes to the nearest object (the hit one or an ancestor) that takes downs, else the nearest that
// takes clicks: that is the pressed object. The nearest that takes drags hears that a drag may start, and
// once the pointer has moved the drag threshold (default 10 pixels) from where it went down it gets
// begin-drag and then a drag per move; when it is not the pressed object, the pressed object gets its up
// at that moment and loses its click, so a button inside a scrolling list scrolls the list. The up goes to
// the pressed object, the click only when the pointer is released over that same object, then end-drag.
// The wheel goes to the nearest object that takes it under the mouse (or the last pointer seen).
// A keyboard's typed text and done key go to the object that last received a click, to its components
// that are editing (a text field a click began editing); when there is none they are dropped with a
// console warning, as a keyboard with no field to type into shows nothing.
//
// An exception escaping a handler is reported on the console and the next entry is routed as usual.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class Engine;
struct InputEntry;

class PointerRouter {
 public:
  explicit PointerRouter(Engine& engine);
  ~PointerRouter();
  PointerRouter(const PointerRouter&) = delete;
  PointerRouter& operator=(const PointerRouter&) = delete;

  // The router of `engine` (and its input), created on first use.
  static PointerRouter& Of(Engine& engine);

  // The top-most picked object at a screen point, or null.
  static SceneObject* HitTest(Engine& engine, Vector2 screen);
  // Every picked object at the point, top-most first.
  static std::vector<SceneObject*> HitTestAll(Engine& engine, Vector2 screen);

  float DragThreshold() const { return dragThreshold_; }
  // Non-finite or negative values are refused with std::invalid_argument.
  void SetDragThreshold(float pixels);

  // One input entry, as the input's subscription delivers it.
  void Route(const InputEntry& entry);

  // The object the pointer is pressed on, being dragged, over; null when none.
  SceneObject* Pressed(int pointer) const;
  SceneObject* Dragged(int pointer) const;
  SceneObject* Hovered(int pointer) const;
  // The object that last received a click (it takes the keyboard); null when none or destroyed.
  SceneObject* Selected() const { return selected_.Get(); }

 private:
  struct PointerState {
    int id = 0;
    bool down = false;
    bool dragging = false;
    PointerEventData data;
    Handle<SceneObject> press;
    Handle<SceneObject> drag;
    std::vector<Handle<SceneObject>> hovered;  // the hit object and its ancestors
  };
  PointerState& StateOf(int pointer);
  const PointerState* FindState(int pointer) const;
  void Hover(PointerState& p, SceneObject* hit);
  void Down(PointerState& p, Vector2 position);
  void Move(PointerState& p, Vector2 position);
  void Up(PointerState& p, Vector2 position);
  void Wheel(Vector2 delta);
  void Keyboard(const InputEntry& entry);

  Engine& engine_;
  std::uint64_t subscription_ = 0;
  float dragThreshold_ = 10;
  std::vector<PointerState> pointers_;
  int lastPointer_ = -1;
  Handle<SceneObject> selected_;
};

}  // namespace engine
