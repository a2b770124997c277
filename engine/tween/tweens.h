// The tween engine of one engine: values driven from where they are to an end value over a duration, in
// the loop's tween phase.
//
// A tween starts at the first tween pass after it was made (after its delay): it reads its start value
// then, and every pass writes the value at the eased progress. The last step writes exactly the end value
// (a shake or punch ends where it started), then the completion callback runs once and the tween is gone;
// a duration of 0 completes in its first pass. Time is the scaled frame time unless the tween asks for
// unscaled time. A tween whose target (the object it moves, or the object given for a getter/setter
// tween) is destroyed ends without a word and without its callbacks.
//
// Tweens live in a pool of slots: once the pool has grown to the number of tweens running at once,
// starting one of the ready-made tweens (moves, scroll, shake, punch, jump) allocates nothing. Ids carry
// a generation, so the id of a finished tween never reaches the tween that reuses its slot. Shake
// randomness comes from a seed, so a run with the same seed shakes the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/loop.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace engine {

class Engine;
class LayoutRect;
class Object;
class Scroller;
class Transform;

// Slot index in the low 32 bits, generation in the high 32; 0 is never a tween.
using TweenId = std::uint64_t;

enum class TransformChannel { kPosition, kRotation, kScale };

// How much the tween engine says on the console about its own problems (callbacks that throw, dead
// targets with safe mode off).
enum class TweenLogLevel { kAll, kWarnings, kErrors, kNone };

struct ShakeSettings {
  float duration = 1;
  Vector3 strength{1, 1, 1};
  int vibrato = 10;        // shakes per second
  float randomness = 90;   // 0 = a plain back-and-forth, 180 = fully random directions
  bool snapping = false;   // positions rounded to whole units
  bool fadeOut = true;     // the shake dies down towards the end
};

struct PunchSettings {
  float duration = 1;
  Vector3 punch{1, 1, 1};
  int vibrato = 10;        // swings over the duration
  float elasticity = 1;    // 0 = never back past the start, 1 = as far back as forth
  bool snapping = false;
};

struct JumpSettings {
  float duration = 1;
  Vector3 end;
  float power = 1;
  int jumps = 1;
  bool snapping = false;
};

class Tweens {
 public:
  explicit Tweens(Engine& engine);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // The tweens of `engine`, created (with the tween-phase hook) on first use.
  static Tweens& Of(Engine& engine);

  // Engine-wide settings. Recycling is kept as asked, but slots are always reused: ids are checked by
  // generation, so a stale id can never reach the tween that took its slot. Safe mode ends tweens on dead
  // targets silently (off: with a console warning); the log level filters the engine's own messages.
  void Configure(bool recycling, bool safeMode, TweenLogLevel log);
  bool Recycling() const { return recycling_; }
  bool SafeMode() const { return safeMode_; }
  TweenLogLevel LogLevel() const { return log_; }
  void SetSeed(std::uint32_t seed) { seed_ = seed; }

  // Getter/setter tweens; `target`, when given, ends the tween when it dies.
  TweenId Float(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                Object* target = nullptr);
  TweenId Vector2To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration,
                    Object* target = nullptr);
  TweenId Vector3To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
                    Object* target = nullptr);
  TweenId ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                  Object* target = nullptr);

  // Ready-made tweens.
  TweenId MoveLocal(Transform& t, Vector3 end, float duration, bool snapping = false);
  TweenId MoveAnchored(LayoutRect& rect, Vector2 end, float duration, bool snapping = false);
  TweenId ScrollTo(Scroller& scroller, Vector2 normalized, float duration);
  TweenId Shake(Transform& t, TransformChannel channel, const ShakeSettings& s);
  TweenId Punch(Transform& t, TransformChannel channel, const PunchSettings& s);
  TweenId Jump(Transform& t, const JumpSettings& s);

  // Settings of a running tween; ignored for ids that are no longer active. Non-finite delays are refused.
  void SetDelay(TweenId id, float seconds);
  void SetEase(TweenId id, Ease ease);
  void SetUnscaled(TweenId id, bool unscaled);
  void OnUpdate(TweenId id, std::function<void()> fn);
  void OnComplete(TweenId id, std::function<void()> fn);

  bool IsActive(TweenId id) const;
  // Ends the tween; with `complete` it first jumps to its end value and runs its completion callback.
  // False when it was not active.
  bool Kill(TweenId id, bool complete = false);
  // Every tween on `target` (for a scene object, also those on its transform and components).
  int KillTarget(const Object* target, bool complete = false);
  int KillAll(bool complete = false);

  std::size_t ActiveCount() const { return active_; }
  std::size_t PoolSize() const { return slots_.size(); }
  // Makes room for `n` tweens at once, so none of them grows the pool.
  void Reserve(std::size_t n);

  // One pass; the loop's tween hook calls it.
  void Update();

 private:
  enum class Kind : std::uint8_t {
    kFloat,
    kVector2,
    kVector3,
    kColor,
    kMoveLocal,
    kMoveAnchored,
    kScroll,
    kShake,
    kPunch,
    kJump
  };
  struct Values {
    float v[4] = {0, 0, 0, 0};
  };
  struct Tween {
    std::uint32_t generation = 1;
    bool active = false;
    bool started = false;
    bool unscaled = false;
    bool snapping = false;
    bool fadeOut = false;
    Kind kind = Kind::kFloat;
    TransformChannel channel = TransformChannel::kPosition;
    Ease ease = Ease::kOutQuad;
    ObjectId target = 0;
    std::uint64_t bornPass = 0;
    std::uint64_t serial = 0;
    float duration = 0, delay = 0, elapsed = 0;
    Values from, to;
    Quaternion startRotation;  // shakes and punches of rotation end on it exactly
    Vector3 strength;
    int vibrato = 10;
    float randomness = 0, elasticity = 0, power = 0;
    int jumps = 1;
    std::function<Values()> get;
    // The setter and the update callback are shared, so that a frame holds the running one (which may kill
    // its own tween) without copying it: a copy of a script function's callback would allocate every frame.
    using Setter = std::function<void(const Values&)>;
    std::shared_ptr<const Setter> set;
    std::shared_ptr<const std::function<void()>> onUpdate;
    std::function<void()> onComplete;
  };

  TweenId Start(Kind kind, Object* target, float duration);
  Tween* Find(TweenId id);
  const Tween* Find(TweenId id) const;
  Object* TargetOf(const Tween& t) const;
  // Reads the start value; false when the target is gone.
  bool Begin(Tween& t);
  void Apply(Tween& t, float progress, bool last);
  void Finish(std::uint32_t slot, bool runCompletion);
  void Release(std::uint32_t slot);
  static void EndAtStart(const Tween& t, Transform& target, Vector3 from);
  void Report(std::exception_ptr e, const char* what);
  Vector3 ShakeOffset(const Tween& t, float progress) const;

  Engine& engine_;
  HookId hook_ = 0;
  std::vector<Tween> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t active_ = 0;
  std::uint64_t pass_ = 0;
  std::uint64_t serial_ = 0;
  std::uint32_t seed_ = 0x5eed;
  bool recycling_ = true;
  bool safeMode_ = true;
  TweenLogLevel log_ = TweenLogLevel::kWarnings;
};

}  // namespace engine
