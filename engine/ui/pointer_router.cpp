/*
 * Turns each input entry into calls on the UI's handlers. Route sorts entries by kind: wheel and
 * keyboard entries find their target on the spot, while pointer entries go to a state kept per
 * pointer id. Down records the press and drag targets in that state, Move and Up act on them
 * later, and Hover keeps the chain of objects under the pointer current in all three. Targets are
 * stored as handles and looked up again when an event is sent, since an earlier handler may have
 * destroyed them.
 */
#include "engine/ui/pointer_router.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/finite.h"
#include "engine/core/receivers.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gesture_handlers.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

namespace {
// Top-most first: children from the last to the first before the object itself.
template <class F>
bool Visit(SceneObject& o, Vector2 screen, const Camera* camera, F& found) {
  // An inactive object ends the descent here, so its whole subtree is skipped as well.
  if (!o.IsActiveInHierarchy()) return false;
  LayoutRect* rect = o.GetComponent<LayoutRect>();
  // An enabled ClipRect whose rectangle misses the point hides the object and everything below it.
  // Without a LayoutRect on the same object the clip has no shape and cuts nothing.
  if (const ClipRect* clip = o.GetComponent<ClipRect>(); clip && clip->IsActiveAndEnabled() && rect &&
                                                          !rect->ContainsScreenPoint(screen, camera)) {
    return false;
  }
  Transform& t = o.GetTransform();
  for (int i = t.ChildCount() - 1; i >= 0; --i) {
    // True means the callback wants no more hits; it passes up through each level and ends the
    // walk over the canvases too.
    if (Visit(t.GetChild(i)->Owner(), screen, camera, found)) return true;
  }
  if (rect && rect->IsActiveAndEnabled() && rect->IsPicked() && rect->ContainsScreenPoint(screen, camera))
    return found(&o);
  return false;
}

// Offers the objects under the point to `found`, top-most first, until it returns true. Each
// canvas is tested with its own camera, as the same screen point maps differently from one canvas
// to another.
template <class F>
void WalkHits(Engine& engine, Vector2 screen, F&& found) {
  std::vector<Canvas*> canvases = LayoutSystem::Of(engine).CanvasesInDrawOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (Visit((*it)->Owner(), screen, (*it)->ViewCamera(), found)) return;
  }
}

SceneObject* ParentOf(const SceneObject& o) {
  Transform* parent = o.GetTransform().Parent();
  return parent ? &parent->Owner() : nullptr;
}

// True when an enabled component also derives from H. The interfaces do not derive from Component,
// so the dynamic_cast crosses from one base of the object to the other.
template <class H>
bool Takes(const SceneObject& o) {
  if (!o.IsActiveInHierarchy()) return false;
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    const Component* c = o.ComponentAt(i);
    if (c && c->IsActiveAndEnabled() && dynamic_cast<const H*>(c)) return true;
  }
  return false;
}

// The object or its nearest ancestor that takes the event; null when none does.
SceneObject* Nearest(SceneObject* from, PointerEvent event) {
  for (SceneObject* o = from; o; o = ParentOf(*o)) {
    if (EventSystem::HasHandler(*o, event)) return o;
  }
  return nullptr;
}

// The same climb for a handler interface instead of a PointerEvent value; Wheel uses it to find a
// WheelHandler.
template <class H>
SceneObject* Nearest(SceneObject* from) {
  for (SceneObject* o = from; o; o = ParentOf(*o)) {
    if (Takes<H>(*o)) return o;
  }
  return nullptr;
}

// The handle is resolved at the moment of sending, so an event for an object destroyed in the
// meantime is dropped.
void Send(const Handle<SceneObject>& target, PointerEvent event, PointerEventData& data) {
  if (SceneObject* o = target.Get()) EventSystem::Execute(*o, event, data);
}
}  // namespace

// The callback captures `this`, so the subscription must not outlast the router; the destructor
// removes it.
PointerRouter::PointerRouter(Engine& engine) : engine_(engine) {
  subscription_ = Input::Of(engine).Subscribe([this](const InputEntry& e) { Route(e); });
}

PointerRouter::~PointerRouter() {
  if (Input* input = engine_.GetServices().Find<Input>()) input->Unsubscribe(subscription_);
}

PointerRouter& PointerRouter::Of(Engine& engine) {
  // The input first, so it outlives the router that subscribes to it.
  Input::Of(engine);
  return engine.GetServices().GetOrCreate<PointerRouter>([&] { return std::make_unique<PointerRouter>(engine); });
}

SceneObject* PointerRouter::HitTest(Engine& engine, Vector2 screen) {
  SceneObject* hit = nullptr;
  WalkHits(engine, screen, [&](SceneObject* o) {
    hit = o;
    return true;
  });
  return hit;
}

std::vector<SceneObject*> PointerRouter::HitTestAll(Engine& engine, Vector2 screen) {
  std::vector<SceneObject*> hits;
  // Returning false keeps the walk going, so the hits of lower canvases follow those of the upper
  // ones.
  WalkHits(engine, screen, [&](SceneObject* o) {
    hits.push_back(o);
    return false;
  });
  return hits;
}

void PointerRouter::SetDragThreshold(float pixels) {
  // Finiteness is checked first because a NaN would slip through the comparison with zero.
  CheckFinite(pixels, "SetDragThreshold", "EventSystem");
  if (pixels < 0) throw std::invalid_argument("SetDragThreshold failed for 'EventSystem': negative distance");
  dragThreshold_ = pixels;
}

// Adds a state on first sight of an id. The reference points into a vector, so it holds until a
// further id is added.
PointerRouter::PointerState& PointerRouter::StateOf(int pointer) {
  for (auto& p : pointers_) {
    if (p.id == pointer) return p;
  }
  PointerState p;
  p.id = pointer;
  p.data.pointerId = pointer;
  pointers_.push_back(std::move(p));
  return pointers_.back();
}

// Looks up without adding, so asking about a pointer that was never seen gives null and leaves no
// state behind.
const PointerRouter::PointerState* PointerRouter::FindState(int pointer) const {
  for (const auto& p : pointers_) {
    if (p.id == pointer) return &p;
  }
  return nullptr;
}

SceneObject* PointerRouter::Pressed(int pointer) const {
  const PointerState* p = FindState(pointer);
  return p ? p->press.Get() : nullptr;
}
SceneObject* PointerRouter::Dragged(int pointer) const {
  const PointerState* p = FindState(pointer);
  // The drag target is already recorded at the down, but it counts as dragged only once the
  // threshold has been passed.
  return p && p->dragging ? p->drag.Get() : nullptr;
}
SceneObject* PointerRouter::Hovered(int pointer) const {
  const PointerState* p = FindState(pointer);
  return p && !p->hovered.empty() ? p->hovered.front().Get() : nullptr;
}

void PointerRouter::Route(const InputEntry& e) {
  try {
    if (e.kind == InputEntry::Kind::kWheel) {
      Wheel(e.wheel);
      return;
    }
    if (e.kind == InputEntry::Kind::kAcceleration) return;
    if (e.kind == InputEntry::Kind::kText || e.kind == InputEntry::Kind::kKey) {
      Keyboard(e);
      return;
    }
    // Set for pointer entries alone; Wheel falls back to it when there is no mouse state.
    lastPointer_ = e.pointer;
    PointerState& p = StateOf(e.pointer);
    switch (e.kind) {
      case InputEntry::Kind::kDown:
        Down(p, e.position);
        break;
      case InputEntry::Kind::kUp:
        Up(p, e.position);
        break;
      default:
        Move(p, e.position);
        break;
    }
  } catch (...) {
    engine_.GetConsole().ReportException(std::current_exception(), "pointer routing");
  }
}

// Compares the old and new chains, each running from the hit object up to its root. Going from a
// button to a label in the same panel, the chains are {button, panel} and {label, panel}: the
// button gets an exit, the label an enter, the panel nothing.
void PointerRouter::Hover(PointerState& p, SceneObject* hit) {
  std::vector<Handle<SceneObject>> chain;
  for (SceneObject* o = hit; o; o = ParentOf(*o)) chain.emplace_back(o);
  const std::vector<Handle<SceneObject>> old = std::move(p.hovered);
  // Stored before any event goes out, so a handler that asks for Hovered gets the new object.
  p.hovered = chain;
  p.data.pointerEnter = Handle<SceneObject>(hit);
  auto contains = [](const std::vector<Handle<SceneObject>>& list, const Handle<SceneObject>& h) {
    return std::find(list.begin(), list.end(), h) != list.end();
  };
  for (const auto& h : old) {
    if (h && !contains(chain, h)) Send(h, PointerEvent::kPointerExit, p.data);
  }
  for (const auto& h : chain) {
    if (h && !contains(old, h)) Send(h, PointerEvent::kPointerEnter, p.data);
  }
}

void PointerRouter::Down(PointerState& p, Vector2 position) {
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  d.pressPosition = position;
  d.scrollDelta = {};
  d.used = false;
  d.eligibleForClick = true;
  d.dragging = false;
  p.down = true;
  p.dragging = false;
  SceneObject* hit = HitTest(engine_, position);
  Hover(p, hit);
  Handle<SceneObject> hitAlive(hit);
  hit = hitAlive.Get();

  SceneObject* press = Nearest(hit, PointerEvent::kPointerDown);
  // Chosen before the down is sent, so what the down handler does cannot change which object is
  // dragged.
  Handle<SceneObject> drag(Nearest(hit, PointerEvent::kDrag));
  if (press) {
    p.press = press;
    d.pointerPress = p.press;
    Send(p.press, PointerEvent::kPointerDown, d);
  } else {
    // The click target becomes the pressed object without being sent a down; Up still sends it the
    // up.
    p.press = Nearest(hit, PointerEvent::kPointerClick);
    d.pointerPress = p.press;
  }
  p.drag = drag;
  d.pointerDrag = drag;
  if (SceneObject* o = drag.Get()) {
    ForEachReceiver<DragStartHandler>(*o, [&](DragStartHandler& h) { h.OnDragMayStart(d); });
  }
}

void PointerRouter::Move(PointerState& p, Vector2 position) {
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  d.scrollDelta = {};
  Hover(p, HitTest(engine_, position));
  if (!p.down || !p.drag) return;
  if (!p.dragging) {
    const Vector2 moved = position - d.pressPosition;
    // A straight-line distance from the press point: with a threshold of 10, a move of (6, 7) is
    // about 9.2 and waits, (6, 8) is exactly 10 and starts the drag.
    if (moved.Length() < dragThreshold_) return;
    if (p.press && p.press != p.drag) {
      Send(p.press, PointerEvent::kPointerUp, d);
      // Cleared so that Up sends this object neither a second up nor a click.
      p.press = nullptr;
      d.pointerPress = nullptr;
    }
    d.eligibleForClick = false;
    p.dragging = true;
    d.dragging = true;
    Send(p.drag, PointerEvent::kBeginDrag, d);
  }
  // The move that starts the drag also arrives here, so its travel is delivered straight after
  // begin-drag.
  if (p.dragging) Send(p.drag, PointerEvent::kDrag, d);
}

void PointerRouter::Up(PointerState& p, Vector2 position) {
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  d.scrollDelta = {};
  SceneObject* over = HitTest(engine_, position);
  // Copies are taken and the state cleared before any event is sent, so a handler that asks sees
  // the pointer as released.
  const Handle<SceneObject> press = p.press;
  const Handle<SceneObject> drag = p.drag;
  const bool dragging = p.dragging;
  // Releasing over a child of the pressed button still clicks, since the climb from the child
  // reaches the button. If a nearer object takes clicks, there is no click.
  const bool click = d.eligibleForClick && press && Nearest(over, PointerEvent::kPointerClick) == press.Get();
  p.down = false;
  p.dragging = false;
  p.press = nullptr;
  p.drag = nullptr;
  Send(press, PointerEvent::kPointerUp, d);
  // The handle is tested again because the up handler may have destroyed the object.
  if (click && press) {
    d.clickCount = 1;
    d.clickTime = static_cast<float>(engine_.GetTime().RealSinceStart());
    selected_ = press;
    Send(press, PointerEvent::kPointerClick, d);
  }
  if (dragging) Send(drag, PointerEvent::kEndDrag, d);
  // The event data keeps its flags and objects until up, click and end-drag are out, so those
  // handlers can still read them.
  d.eligibleForClick = false;
  d.dragging = false;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
  // A lifted finger is nowhere; the mouse stays where it is.
  Hover(p, p.id >= 0 ? nullptr : HitTest(engine_, position));
}

void PointerRouter::Wheel(Vector2 delta) {
  const PointerState* mouse = FindState(kMousePointer);
  const PointerState* from = mouse ? mouse : FindState(lastPointer_);
  // With no pointer seen yet, the wheel acts at the screen's origin.
  const Vector2 at = from ? from->data.position : Vector2{};
  SceneObject* target = Nearest<WheelHandler>(HitTest(engine_, at));
  if (!target) return;
  // A fresh event, so a wheel turn leaves the press and drag data of the pointer untouched.
  PointerEventData d;
  d.position = at;
  d.pressPosition = at;
  d.scrollDelta = delta;
  d.pointerEnter = Handle<SceneObject>(target);
  ForEachReceiver<WheelHandler>(*target, [&](WheelHandler& h) { h.OnWheel(d); });
}

void PointerRouter::Keyboard(const InputEntry& e) {
  const bool text = e.kind == InputEntry::Kind::kText;
  bool delivered = false;
  SceneObject* field = selected_.Get();
  if (field && field->IsActiveInHierarchy()) {
    ForEachReceiver<TextInputHandler>(*field, [&](TextInputHandler& h) {
      // Components that are not editing are passed over and do not count as delivery, so the
      // warning below can still appear.
      if (!h.IsEditing()) return;
      delivered = true;
      if (text) {
        h.OnTextInput(e.text);
      } else {
        h.OnEditDone();
      }
    });
  }
  if (!delivered) {
    engine_.GetConsole().Warning(text ? "Typed text '" + e.text + "' dropped: no text field is being edited"
                                      : std::string("Key 'enter' dropped: no text field is being edited"));
  }
}

}  // namespace engine
