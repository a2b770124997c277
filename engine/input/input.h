// Device input of one engine: pointers (the mouse, id -1, and touches, ids from 0), the wheel, the
// accelerometer and a keyboard's typed text and keys (for the text field being edited).
//
// Entries are queued and take effect at a frame start, in the order they were given: entries given during
// frame N (or before the first frame) apply at the start of frame N + 1, and an entry scheduled for frame N
// applies at the start of frame N (also when it is scheduled at that frame start, ahead of the input). A swipe is a down, one move per frame and an up. At each frame start the
// pointer state of the previous frame is cleared ("pressed this frame", wheel), the due entries are applied
// one by one and every subscriber (the pointer router) hears each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/loop.h"
#include "engine/core/math.h"

namespace engine {

class Engine;

constexpr int kMousePointer = -1;

// The keys of a keyboard a game hears; kEnter is the done key that ends an edit.
enum class Key { kEnter };

struct InputEntry {
  // kTouch goes down when the pointer is up and moves it otherwise; subscribers hear the down or the move.
  // kText and kKey are a keyboard's (typed text, a key); they leave the pointers alone.
  enum class Kind { kDown, kMove, kUp, kWheel, kAcceleration, kTouch, kText, kKey };
  Kind kind = Kind::kMove;
  // An up where the pointer already is (lifting a touch), whatever `position` says.
  bool atCurrentPosition = false;
  int pointer = kMousePointer;
  Vector2 position;  // down, move, up
  Vector2 wheel;     // wheel
  Vector3 acceleration;
  std::string text;  // text
  Key key = Key::kEnter;  // key
  float pressure = 1;
  float maxPressure = 1;
};

struct Touch {
  int id = 0;
  Vector2 position;
  Vector2 delta;  // since the previous frame
  float pressure = 1;
  float maxPressure = 1;
  bool began = false;  // this frame
};

class Input {
 public:
  explicit Input(Engine& engine);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The input of `engine`, created (with its frame-start hook) on first use.
  static Input& Of(Engine& engine);
  Engine& GetEngine() const { return engine_; }

  // Entries for the next frame start. Non-finite coordinates are refused with std::invalid_argument.
  void PointerDown(Vector2 position, int pointer = kMousePointer);
  void PointerMove(Vector2 position, int pointer = kMousePointer);
  void PointerUp(Vector2 position, int pointer = kMousePointer);
  void Wheel(Vector2 delta);
  void SetAcceleration(Vector3 a);
  // A touch that goes down (when new) or moves, with its pressure; EndTouch lifts it where it is.
  void SetTouch(int id, Vector2 position, float pressure, float maxPressure = 1);
  void EndTouch(int id);
  // Down at `from` at the next frame start, `frames` moves (at least one) of equal steps over the frames
  // after, reaching `to`, and the up one frame after the last move.
  void Swipe(Vector2 from, Vector2 to, int frames, int pointer = kMousePointer);

  // The same at a given frame (scripted runs). Frames already past apply at the next frame start.
  void Schedule(std::uint64_t frame, const InputEntry& entry);
  void ScheduleSwipe(std::uint64_t frame, Vector2 from, Vector2 to, int frames, int pointer = kMousePointer);
  std::size_t PendingCount() const { return scheduled_.size(); }

  // State as of this frame's start.
  bool IsPressed(int pointer = kMousePointer) const;
  bool PressedThisFrame(int pointer = kMousePointer) const;
  bool ReleasedThisFrame(int pointer = kMousePointer) const;
  // The last position the pointer was seen at (0, 0 before any).
  Vector2 Position(int pointer = kMousePointer) const;
  // Touches down now (the mouse is not a touch).
  int TouchCount() const;
  const std::vector<Touch>& Touches() const { return touches_; }
  Vector2 WheelDelta() const { return wheel_; }
  Vector3 Acceleration() const { return acceleration_; }

  using Subscriber = std::function<void(const InputEntry&)>;
  // Subscribers hear entries in the order they subscribed; the pointer router is one.
  std::uint64_t Subscribe(Subscriber fn);
  void Unsubscribe(std::uint64_t id);

  // Applies the entries due at this frame; the frame-start hook calls it.
  void BeginFrame();

 private:
  struct PointerState {
    int id;
    Vector2 position;
    bool pressed = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
  };
  PointerState& StateOf(int pointer);
  const PointerState* FindState(int pointer) const;
  void Apply(const InputEntry& e);
  std::uint64_t NextFrame() const;

  Engine& engine_;
  HookId hook_ = 0;
  // The last frame whose entries were applied: entries for any later frame are still to come.
  std::uint64_t appliedFrame_ = 0;
  std::multimap<std::uint64_t, InputEntry> scheduled_;
  std::vector<PointerState> pointers_;
  std::vector<Touch> touches_;
  std::vector<std::pair<std::uint64_t, Subscriber>> subscribers_;
  std::uint64_t nextSubscriber_ = 1;
  Vector2 wheel_;
  Vector3 acceleration_;
};

}  // namespace engine
