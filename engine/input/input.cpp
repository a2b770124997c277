/*
 * Queues input entries by frame and applies them at frame start, so that state stays steady for
 * the rest of the frame. The public calls build entries and pass them to Schedule, which moves
 * anything too early to the next frame. BeginFrame clears the per-frame state, then feeds due
 * entries one by one to Apply, which updates pointers and touches and passes the resolved entry to
 * the subscribers. Queries read only what has been applied, so a PointerDown shows no sooner than
 * the next BeginFrame.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/finite.h"

namespace engine {

Input::Input(Engine& engine) : engine_(engine), appliedFrame_(engine.GetTime().Frame()) {
  // Before the pointer router, which subscribes, and before any other frame-start work.
  hook_ = engine.GetLoop().AddHook(FramePhase::kFrameStart, [this] { BeginFrame(); }, -100, "input");
}

Input::~Input() {
  engine_.GetLoop().RemoveHook(hook_);
}

Input& Input::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<Input>([&] { return std::make_unique<Input>(engine); });
}

std::uint64_t Input::NextFrame() const {
  // At a frame start before the input's hook ran, that is still this frame.
  return appliedFrame_ + 1;
}

void Input::Schedule(std::uint64_t frame, const InputEntry& e) {
  CheckFinite(e.position, "Input", "position");
  CheckFinite(e.wheel, "Input", "wheel");
  CheckFinite(e.acceleration, "Input", "acceleration");
  CheckFinite(e.pressure, "Input", "pressure");
  CheckFinite(e.maxPressure, "Input", "maxPressure");
  // A frame of 0 means as soon as possible: after frame 7 was applied, the entry lands in frame 8.
  scheduled_.emplace(std::max(frame, NextFrame()), e);
}

// Spreads a swipe over frames + 2 frames. From x 0 to 100 in 4 frames, starting at frame 10: down
// at 10, moves to 25, 50, 75 and 100 at 11 to 14, up at 15.
void Input::ScheduleSwipe(std::uint64_t frame, Vector2 from, Vector2 to, int frames, int pointer) {
  CheckFinite(from, "Swipe", "from");
  CheckFinite(to, "Swipe", "to");
  if (frames < 1) frames = 1;
  // Clamped before the offsets are added; otherwise a start in the past would squeeze the down and
  // the first moves into one frame.
  frame = std::max(frame, NextFrame());
  InputEntry e;
  e.pointer = pointer;
  e.kind = InputEntry::Kind::kDown;
  e.position = from;
  Schedule(frame, e);
  e.kind = InputEntry::Kind::kMove;
  for (int i = 1; i <= frames; ++i) {
    // The last step uses `to` itself, so rounding cannot leave the swipe short of its end.
    e.position = i == frames ? to : from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
    Schedule(frame + static_cast<std::uint64_t>(i), e);
  }
  e.kind = InputEntry::Kind::kUp;
  e.position = to;
  Schedule(frame + static_cast<std::uint64_t>(frames) + 1, e);
}

namespace {
InputEntry Pointer(InputEntry::Kind kind, Vector2 position, int pointer) {
  InputEntry e;
  e.kind = kind;
  e.position = position;
  e.pointer = pointer;
  return e;
}
}  // namespace

void Input::PointerDown(Vector2 position, int pointer) {
  Schedule(0, Pointer(InputEntry::Kind::kDown, position, pointer));
}
void Input::PointerMove(Vector2 position, int pointer) {
  Schedule(0, Pointer(InputEntry::Kind::kMove, position, pointer));
}
void Input::PointerUp(Vector2 position, int pointer) {
  Schedule(0, Pointer(InputEntry::Kind::kUp, position, pointer));
}
void Input::Wheel(Vector2 delta) {
  InputEntry e;
  e.kind = InputEntry::Kind::kWheel;
  e.wheel = delta;
  Schedule(0, e);
}
void Input::SetAcceleration(Vector3 a) {
  InputEntry e;
  e.kind = InputEntry::Kind::kAcceleration;
  e.acceleration = a;
  Schedule(0, e);
}
void Input::Swipe(Vector2 from, Vector2 to, int frames, int pointer) {
  ScheduleSwipe(0, from, to, frames, pointer);
}

void Input::SetTouch(int id, Vector2 position, float pressure, float maxPressure) {
  // Negative ids are pointers without a touch: Apply keeps them out of the touch list.
  if (id < 0) throw std::invalid_argument("SetTouch failed for '" + std::to_string(id) + "': touch ids start at 0");
  // Down or move is decided when it applies: an earlier entry still queued may start or end the touch.
  InputEntry e = Pointer(InputEntry::Kind::kTouch, position, id);
  e.pressure = pressure;
  e.maxPressure = maxPressure;
  Schedule(0, e);
}

void Input::EndTouch(int id) {
  InputEntry e = Pointer(InputEntry::Kind::kUp, {}, id);
  // The position is filled in when the entry applies, since moves still queued may change it.
  e.atCurrentPosition = true;
  Schedule(0, e);
}

// Adds a state on first use, unlike FindState, which lets the const queries report an unknown
// pointer as not pressed and at the origin.
Input::PointerState& Input::StateOf(int pointer) {
  for (auto& p : pointers_) {
    if (p.id == pointer) return p;
  }
  pointers_.push_back({pointer, {}});
  return pointers_.back();
}

const Input::PointerState* Input::FindState(int pointer) const {
  for (const auto& p : pointers_) {
    if (p.id == pointer) return &p;
  }
  return nullptr;
}

bool Input::IsPressed(int pointer) const {
  const PointerState* p = FindState(pointer);
  return p && p->pressed;
}
bool Input::PressedThisFrame(int pointer) const {
  const PointerState* p = FindState(pointer);
  return p && p->pressedThisFrame;
}
bool Input::ReleasedThisFrame(int pointer) const {
  const PointerState* p = FindState(pointer);
  return p && p->releasedThisFrame;
}
Vector2 Input::Position(int pointer) const {
  const PointerState* p = FindState(pointer);
  return p ? p->position : Vector2{};
}
int Input::TouchCount() const {
  return static_cast<int>(touches_.size());
}

std::uint64_t Input::Subscribe(Subscriber fn) {
  subscribers_.emplace_back(nextSubscriber_, std::move(fn));
  return nextSubscriber_++;
}

// Takes effect from the next entry; a round already running in Apply goes on over its own copy.
void Input::Unsubscribe(std::uint64_t id) {
  std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
}

void Input::Apply(const InputEntry& given) {
  InputEntry e = given;
  if (e.kind == InputEntry::Kind::kText || e.kind == InputEntry::Kind::kKey) {
    // Nothing of the pointers' state: only the subscribers (the pointer router, for the field edited) hear it.
  } else if (e.kind == InputEntry::Kind::kWheel) {
    wheel_ += e.wheel;
  } else if (e.kind == InputEntry::Kind::kAcceleration) {
    acceleration_ = e.acceleration;
  } else {
    // The kind is settled against the current state before anything is stored. A down on a pressed
    // pointer becomes a move, and an up on a released one is dropped without reaching the
    // subscribers.
    PointerState& p = StateOf(e.pointer);
    if (e.atCurrentPosition) e.position = p.position;
    if (e.kind == InputEntry::Kind::kTouch) e.kind = p.pressed ? InputEntry::Kind::kMove : InputEntry::Kind::kDown;
    if (e.kind == InputEntry::Kind::kDown && p.pressed) e.kind = InputEntry::Kind::kMove;
    if (e.kind == InputEntry::Kind::kUp && !p.pressed) return;
    p.position = e.position;
    if (e.kind == InputEntry::Kind::kDown) {
      p.pressed = true;
      // A down and an up in one frame leave both per-frame flags set while IsPressed is false, so
      // a quick tap is not lost.
      p.pressedThisFrame = true;
    } else if (e.kind == InputEntry::Kind::kUp) {
      p.pressed = false;
      p.releasedThisFrame = true;
    }
    if (e.pointer >= 0) {
      auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.pointer; });
      if (e.kind == InputEntry::Kind::kUp) {
        // The touch leaves the list at once; in that frame only ReleasedThisFrame still tells of
        // it.
        if (it != touches_.end()) touches_.erase(it);
      } else if (p.pressed) {
        if (it == touches_.end()) {
          touches_.push_back({e.pointer, e.position, {}, e.pressure, e.maxPressure, true});
        } else {
          // Adds up over the frame and needs the old position, so it comes before the assignment:
          // moves from 10 to 14 to 19 give a delta of 9.
          it->delta += e.position - it->position;
          it->position = e.position;
          it->pressure = e.pressure;
          it->maxPressure = e.maxPressure;
        }
      }
    }
  }
  // Copied: a subscriber may subscribe or unsubscribe while it hears the entry.
  const auto subscribers = subscribers_;
  for (const auto& [id, fn] : subscribers) fn(e);
}

void Input::BeginFrame() {
  wheel_ = {};
  for (auto& p : pointers_) p.pressedThisFrame = p.releasedThisFrame = false;
  for (auto& t : touches_) {
    t.delta = {};
    t.began = false;
  }
  const std::uint64_t frame = engine_.GetTime().Frame();
  // Must be set before the loop. Schedule then puts whatever a subscriber queues into the next
  // frame; with the old value it would land in this one, and a subscriber that queues on every
  // entry would keep the loop going forever.
  appliedFrame_ = frame;
  // One entry at a time: a subscriber may queue more for later frames meanwhile.
  while (!scheduled_.empty() && scheduled_.begin()->first <= frame) {
    // Copied and erased before Apply, because subscribers may change the queue while they hear the
    // entry.
    const InputEntry e = scheduled_.begin()->second;
    scheduled_.erase(scheduled_.begin());
    Apply(e);
  }
}

}  // namespace engine
