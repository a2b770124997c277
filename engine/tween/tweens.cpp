/*
 * Runs value animations from a pool of reusable slots, advanced once per frame by a hook on the
 * engine's loop. A factory method takes a slot through Start, fills in its end value or settings
 * and returns an id; Update counts down the delay, has Begin read the starting value, then has
 * Apply write each step until Finish frees the slot and runs the completion. Ids carry a
 * generation that Release raises, so an id from an earlier use of a slot finds nothing. Callbacks
 * may start or kill tweens, which can move the pool or free the current slot, so the order of
 * steps around each call matters.
 */
#include "engine/tween/tweens.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/finite.h"
#include "engine/core/mix.h"
#include "engine/core/transform.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// -1..1, the same for the same inputs.
float Noise(std::uint64_t seed, std::uint64_t serial, std::uint64_t step, std::uint64_t axis) {
  // Multiplying the step by 4 leaves room for the axes 0 to 2, so no two step and axis pairs share
  // an input.
  const std::uint64_t h = Mix64(seed ^ Mix64(serial ^ Mix64(step * 4 + axis)));
  // The shift keeps 24 bits, 0 to 2^24 - 1; dividing by 2^23 gives 0 up to just under 2, and the
  // subtraction centres that on 0.
  return static_cast<float>(h >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

// The slot in the low half, its generation in the high half: Find takes them apart again.
TweenId IdOf(std::uint32_t generation, std::uint32_t slot) {
  // The cast comes before the shift, since a 32-bit value can't be shifted by 32. Generation 2 in
  // slot 5 gives 0x200000005.
  return (static_cast<TweenId>(generation) << 32) | slot;
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// Rounds to whole units, halves away from zero.
Vector3 Snap(Vector3 v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z)};
}
Vector2 Snap(Vector2 v) {
  return {std::round(v.x), std::round(v.y)};
}

// Rotation is handled as Euler angles here, so the shake and punch arithmetic is the same for all
// channels.
Vector3 ReadChannel(const Transform& t, TransformChannel c) {
  switch (c) {
    case TransformChannel::kRotation:
      return t.LocalEulerAngles();
    case TransformChannel::kScale:
      return t.LocalScale();
    default:
      return t.LocalPosition();
  }
}

void WriteChannel(Transform& t, TransformChannel c, Vector3 v) {
  switch (c) {
    case TransformChannel::kRotation:
      t.SetLocalEulerAngles(v);
      break;
    case TransformChannel::kScale:
      t.SetLocalScale(v);
      break;
    default:
      t.SetLocalPosition(v);
      break;
  }
}
}  // namespace

Tweens::Tweens(Engine& engine) : engine_(engine) {
  // The hook captures this object, so the destructor has to remove it before the loop can call it
  // again.
  hook_ = engine.GetLoop().AddHook(FramePhase::kTweens, [this] { Update(); }, 0, "tweens");
}

Tweens::~Tweens() {
  engine_.GetLoop().RemoveHook(hook_);
}

Tweens& Tweens::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<Tweens>([&] { return std::make_unique<Tweens>(engine); });
}

void Tweens::Configure(bool recycling, bool safeMode, TweenLogLevel log) {
  recycling_ = recycling;
  safeMode_ = safeMode;
  log_ = log;
}

// Grows the pool ahead of use and never shrinks it. The new slots go on the free list, which is
// used from the back: after Reserve(4) on an empty pool the first tween gets slot 3.
void Tweens::Reserve(std::size_t n) {
  if (slots_.size() >= n) return;
  slots_.reserve(n);
  free_.reserve(n);
  while (slots_.size() < n) {
    free_.push_back(static_cast<std::uint32_t>(slots_.size()));
    slots_.emplace_back();
  }
}

// Takes a free slot or grows the pool, and resets the state shared by all kinds. Strength,
// vibrato, jumps and other fields of a single kind are not reset here: the method that starts that
// kind must set them. Growing can move the slots, so Tween pointers taken before this call must
// not be used after it.
TweenId Tweens::Start(Kind kind, Object* target, float duration) {
  CheckFinite(duration, "Tween", "duration");
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    // Gives the free list room for every slot, so that Release doesn't have to allocate.
    free_.reserve(slots_.capacity());
  }
  Tween& t = slots_[slot];
  const std::uint32_t generation = t.generation;
  t.active = true;
  t.started = false;
  t.unscaled = false;
  t.snapping = false;
  t.fadeOut = false;
  t.kind = kind;
  t.channel = TransformChannel::kPosition;
  t.ease = Ease::kOutQuad;
  // Stored as an id and looked up at each use, so a destroyed target is noticed; 0 means no
  // target.
  t.target = target ? target->Id() : 0;
  // Update skips tweens born in the pass it is running, so one started by a callback doesn't
  // advance in the same frame.
  t.bornPass = pass_;
  // Feeds the shake noise, so two shakes differ even when they use the same slot.
  t.serial = ++serial_;
  t.duration = duration > 0 ? duration : 0;
  t.delay = 0;
  t.elapsed = 0;
  t.from = t.to = {};
  ++active_;
  return IdOf(generation, slot);
}

// The generation must match as well as the slot, or an old id would reach whichever tween uses the
// slot now. The pointer lasts only until the pool grows.
Tweens::Tween* Tweens::Find(TweenId id) {
  const auto slot = static_cast<std::uint32_t>(id);
  if (slot >= slots_.size()) return nullptr;
  Tween& t = slots_[slot];
  return t.active && t.generation == static_cast<std::uint32_t>(id >> 32) ? &t : nullptr;
}

const Tweens::Tween* Tweens::Find(TweenId id) const {
  return const_cast<Tweens*>(this)->Find(id);
}

bool Tweens::IsActive(TweenId id) const {
  return Find(id) != nullptr;
}

// The getter is called when the tween begins, after its delay, and not here. An empty getter
// starts from 0 and an empty setter is skipped.
TweenId Tweens::Float(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                      Object* target) {
  CheckFinite(end, "Tween", "end value");
  const TweenId id = Start(Kind::kFloat, target, duration);
  Tween& t = *Find(id);
  t.get = [get = std::move(get)] { return Values{{get ? get() : 0, 0, 0, 0}}; };
  // Shared ownership lets Apply keep the setter alive during the call even if the slot is released
  // meanwhile.
  t.set = std::make_shared<const Tween::Setter>([set = std::move(set)](const Values& v) {
    if (set) set(v.v[0]);
  });
  t.to.v[0] = end;
  return id;
}

TweenId Tweens::Vector2To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end,
                          float duration, Object* target) {
  CheckFinite(end, "Tween", "end value");
  const TweenId id = Start(Kind::kVector2, target, duration);
  Tween& t = *Find(id);
  t.get = [get = std::move(get)] {
    const Vector2 v = get ? get() : Vector2{};
    return Values{{v.x, v.y, 0, 0}};
  };
  // Setters receive all four values; each kind unpacks the ones it uses, and the unused ones stay
  // 0 from start to end.
  t.set = std::make_shared<const Tween::Setter>([set = std::move(set)](const Values& v) {
    if (set) set({v.v[0], v.v[1]});
  });
  t.to = {{end.x, end.y, 0, 0}};
  return id;
}

TweenId Tweens::Vector3To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                          float duration, Object* target) {
  CheckFinite(end, "Tween", "end value");
  const TweenId id = Start(Kind::kVector3, target, duration);
  Tween& t = *Find(id);
  t.get = [get = std::move(get)] {
    const Vector3 v = get ? get() : Vector3{};
    return Values{{v.x, v.y, v.z, 0}};
  };
  t.set = std::make_shared<const Tween::Setter>([set = std::move(set)](const Values& v) {
    if (set) set({v.v[0], v.v[1], v.v[2]});
  });
  t.to = {{end.x, end.y, end.z, 0}};
  return id;
}

TweenId Tweens::ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                        Object* target) {
  for (float c : {end.r, end.g, end.b, end.a}) CheckFinite(c, "Tween", "end value");
  const TweenId id = Start(Kind::kColor, target, duration);
  Tween& t = *Find(id);
  t.get = [get = std::move(get)] {
    const Color c = get ? get() : Color{};
    return Values{{c.r, c.g, c.b, c.a}};
  };
  t.set = std::make_shared<const Tween::Setter>([set = std::move(set)](const Values& v) {
    if (set) set({v.v[0], v.v[1], v.v[2], v.v[3]});
  });
  t.to = {{end.r, end.g, end.b, end.a}};
  return id;
}

TweenId Tweens::MoveLocal(Transform& target, Vector3 end, float duration, bool snapping) {
  CheckFinite(end, "Tween", "end value");
  const TweenId id = Start(Kind::kMoveLocal, &target, duration);
  Tween& t = *Find(id);
  t.to = {{end.x, end.y, end.z, 0}};
  t.snapping = snapping;
  return id;
}

TweenId Tweens::MoveAnchored(LayoutRect& rect, Vector2 end, float duration, bool snapping) {
  CheckFinite(end, "Tween", "end value");
  const TweenId id = Start(Kind::kMoveAnchored, &rect, duration);
  Tween& t = *Find(id);
  t.to = {{end.x, end.y, 0, 0}};
  t.snapping = snapping;
  return id;
}

TweenId Tweens::ScrollTo(Scroller& scroller, Vector2 normalized, float duration) {
  CheckFinite(normalized, "Tween", "end value");
  const TweenId id = Start(Kind::kScroll, &scroller, duration);
  Find(id)->to = {{normalized.x, normalized.y, 0, 0}};
  return id;
}

// Moves the channel around its starting value and puts it back at the end. No end value is stored,
// and the ease is not used: ShakeOffset works from plain progress.
TweenId Tweens::Shake(Transform& target, TransformChannel channel, const ShakeSettings& s) {
  CheckFinite(s.strength, "Tween", "strength");
  CheckFinite(s.randomness, "Tween", "randomness");
  const TweenId id = Start(Kind::kShake, &target, s.duration);
  Tween& t = *Find(id);
  t.channel = channel;
  t.strength = s.strength;
  t.vibrato = s.vibrato > 0 ? s.vibrato : 1;
  // Limited to 0..180, which ShakeOffset scales to a blend of 0..1.
  t.randomness = s.randomness < 0 ? 0 : s.randomness > 180 ? 180 : s.randomness;
  t.snapping = s.snapping;
  t.fadeOut = s.fadeOut;
  t.ease = Ease::kLinear;
  return id;
}

// Swings the channel out along the punch vector and back with shrinking strength. As with a shake,
// a later SetEase has no effect.
TweenId Tweens::Punch(Transform& target, TransformChannel channel, const PunchSettings& s) {
  CheckFinite(s.punch, "Tween", "punch");
  CheckFinite(s.elasticity, "Tween", "elasticity");
  const TweenId id = Start(Kind::kPunch, &target, s.duration);
  Tween& t = *Find(id);
  t.channel = channel;
  t.strength = s.punch;
  t.vibrato = s.vibrato > 0 ? s.vibrato : 1;
  t.elasticity = s.elasticity < 0 ? 0 : s.elasticity > 1 ? 1 : s.elasticity;
  t.snapping = s.snapping;
  t.ease = Ease::kLinear;
  return id;
}

// The ease shapes the travel to the end point only; the hops follow plain progress and so keep an
// even rhythm. Linear by default, so both run alike.
TweenId Tweens::Jump(Transform& target, const JumpSettings& s) {
  CheckFinite(s.end, "Tween", "end value");
  CheckFinite(s.power, "Tween", "jump power");
  const TweenId id = Start(Kind::kJump, &target, s.duration);
  Tween& t = *Find(id);
  t.to = {{s.end.x, s.end.y, s.end.z, 0}};
  t.power = s.power;
  t.jumps = s.jumps > 0 ? s.jumps : 1;
  t.snapping = s.snapping;
  t.ease = Ease::kLinear;
  return id;
}

void Tweens::SetDelay(TweenId id, float seconds) {
  CheckFinite(seconds, "SetDelay", "tween");
  // Ignored once the tween has begun, as Update no longer looks at the delay then.
  if (Tween* t = Find(id); t && !t->started) t->delay = seconds > 0 ? seconds : 0;
}
void Tweens::SetEase(TweenId id, Ease ease) {
  // Applies from the next step on; changing it midway can make the value jump, since progress is
  // kept.
  if (Tween* t = Find(id)) t->ease = ease;
}
void Tweens::SetUnscaled(TweenId id, bool unscaled) {
  if (Tween* t = Find(id)) t->unscaled = unscaled;
}
void Tweens::OnUpdate(TweenId id, std::function<void()> fn) {
  Tween* t = Find(id);
  if (!t) return;
  // An empty function is stored as null, so Update has one test for no callback.
  t->onUpdate = fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
}
void Tweens::OnComplete(TweenId id, std::function<void()> fn) {
  if (Tween* t = Find(id)) t->onComplete = std::move(fn);
}

Object* Tweens::TargetOf(const Tween& t) const {
  return t.target ? Object::FindById(t.target) : nullptr;
}

// Reads the starting value at the moment the tween really starts, so changes made during the delay
// are respected. Returns false when the tween had a target that is gone. The casts rely on each
// factory having passed the target type that belongs to its kind.
bool Tweens::Begin(Tween& t) {
  Object* target = TargetOf(t);
  if (t.target && !target) return false;
  switch (t.kind) {
    case Kind::kFloat:
    case Kind::kVector2:
    case Kind::kVector3:
    case Kind::kColor:
      t.from = t.get ? t.get() : Values{};
      break;
    case Kind::kMoveLocal:
    case Kind::kJump: {
      const Vector3 p = static_cast<Transform*>(target)->LocalPosition();
      t.from = {{p.x, p.y, p.z, 0}};
      break;
    }
    case Kind::kMoveAnchored: {
      const Vector2 p = static_cast<LayoutRect*>(target)->AnchoredPosition();
      t.from = {{p.x, p.y, 0, 0}};
      break;
    }
    case Kind::kScroll: {
      const Vector2 p = static_cast<Scroller*>(target)->NormalizedPosition();
      t.from = {{p.x, p.y, 0, 0}};
      break;
    }
    case Kind::kShake:
    case Kind::kPunch: {
      // Kept beside the Euler angles so that EndAtStart can restore the rotation exactly.
      t.startRotation = static_cast<Transform*>(target)->LocalRotation();
      const Vector3 p = ReadChannel(*static_cast<Transform*>(target), t.channel);
      t.from = {{p.x, p.y, p.z, 0}};
      break;
    }
  }
  t.started = true;
  return true;
}

// Splits the shake into vibrato times duration steps, at least one, and moves in straight lines
// between their points. With vibrato 10 over 0.5 s there are 5 steps; progress 0.3 is 1.5 steps,
// halfway from point 1 to point 2. At strength 1 with fading and no randomness these are 0.8 and
// -0.6, so the offset is 0.1. A single step has only zero points and doesn't move.
Vector3 Tweens::ShakeOffset(const Tween& t, float progress) const {
  const int steps = std::max(1, static_cast<int>(std::lround(t.vibrato * t.duration)));
  const float at = progress * static_cast<float>(steps);
  // Progress 1 would give k equal to steps; the limit keeps it in the last segment, with within at
  // 1.
  const int k = std::min(steps - 1, static_cast<int>(at));
  const float within = at - static_cast<float>(k);
  // Points of the shake: none at the start and the end, alternating sides in between, the randomness
  // blending in a random lean per axis.
  const float random = t.randomness / 180.0f;
  auto point = [&](int i) {
    if (i <= 0 || i >= steps) return Vector3{};
    const float side = (i % 2) ? 1.0f : -1.0f;
    const float fade = t.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(steps) : 1.0f;
    Vector3 p;
    for (int axis = 0; axis < 3; ++axis) {
      const float lean = Lerp(side, Noise(seed_, t.serial, static_cast<std::uint64_t>(i), axis), random);
      const float s = axis == 0 ? t.strength.x : axis == 1 ? t.strength.y : t.strength.z;
      (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = lean * s * fade;
    }
    return p;
  };
  return Vector3::Lerp(point(k), point(k + 1), within);
}

// Writes one step to the setter or the target. On the last step the value is the stored end
// itself, because interpolating with 1 can still round.
void Tweens::Apply(Tween& t, float progress, bool last) {
  Object* target = TargetOf(t);
  const float e = last ? 1.0f : Evaluate(t.ease, progress);
  Values v;
  for (int i = 0; i < 4; ++i) v.v[i] = last ? t.to.v[i] : Lerp(t.from.v[i], t.to.v[i], e);
  const Vector3 from{t.from.v[0], t.from.v[1], t.from.v[2]};
  const Vector3 at{v.v[0], v.v[1], v.v[2]};
  switch (t.kind) {
    case Kind::kFloat:
    case Kind::kVector2:
    case Kind::kVector3:
    case Kind::kColor:
      // Held for the call: a setter may kill its own tween, which lets go of it.
      if (const auto set = t.set) (*set)(v);
      break;
    case Kind::kMoveLocal:
      // Only steps on the way are rounded; the end value is written as given, even if it isn't
      // whole.
      static_cast<Transform*>(target)->SetLocalPosition(t.snapping && !last ? Snap(at) : at);
      break;
    case Kind::kMoveAnchored:
      static_cast<LayoutRect*>(target)->SetAnchoredPosition(t.snapping && !last ? Snap(at.XY()) : at.XY());
      break;
    case Kind::kScroll:
      static_cast<Scroller*>(target)->SetNormalizedPosition(at.XY());
      break;
    case Kind::kShake: {
      if (last) {
        EndAtStart(t, *static_cast<Transform*>(target), from);
        break;
      }
      const Vector3 p = from + ShakeOffset(t, progress);
      WriteChannel(*static_cast<Transform*>(target), t.channel, t.snapping ? Snap(p) : p);
      break;
    }
    case Kind::kPunch: {
      if (last) {
        EndAtStart(t, *static_cast<Transform*>(target), from);
        break;
      }
      // Vibrato is the number of half swings, each weaker than the one before. With vibrato 3 at
      // progress 0.5 the sine is -1, so the swing is -0.5; elasticity 0.4 then reduces it to -0.2.
      float swing = std::sin(progress * kPi * static_cast<float>(t.vibrato)) * (1 - progress);
      // Only swings to the far side are scaled: elasticity 0 keeps the value from passing the
      // start, 1 leaves them whole.
      if (swing < 0) swing *= t.elasticity;
      const Vector3 p = from + t.strength * swing;
      WriteChannel(*static_cast<Transform*>(target), t.channel, t.snapping ? Snap(p) : p);
      break;
    }
    case Kind::kJump: {
      Vector3 p{t.to.v[0], t.to.v[1], t.to.v[2]};
      if (!last) {
        p = Vector3::Lerp(from, p, e);
        const float hop = progress * static_cast<float>(t.jumps);
        // The fraction is the position inside the current hop. 4f(1 - f) is 0 at both ends and 1
        // in the middle: with 2 jumps, progress 0.25 gives f = 0.5 and adds the full power to y.
        const float f = hop - std::floor(hop);
        p.y += t.power * 4 * f * (1 - f);
        if (t.snapping) p = Snap(p);
      }
      static_cast<Transform*>(target)->SetLocalPosition(p);
      break;
    }
  }
}

void Tweens::EndAtStart(const Tween& t, Transform& target, Vector3 from) {
  // A rotation goes back to the very quaternion it had: angles would round on the way.
  if (t.channel == TransformChannel::kRotation) {
    target.SetLocalRotation(t.startRotation);
  } else {
    WriteChannel(target, t.channel, from);
  }
}

void Tweens::Release(std::uint32_t slot) {
  Tween& t = slots_[slot];
  t.active = false;
  // From here the ids given out for this use no longer resolve, before the slot can be taken
  // again.
  ++t.generation;
  // Callbacks may hold script functions: they go now, not when the slot is reused.
  t.get = nullptr;
  t.set = nullptr;
  t.onUpdate = nullptr;
  t.onComplete = nullptr;
  free_.push_back(slot);
  --active_;
}

// Exceptions from callbacks end here and are not thrown on, so one failing tween doesn't stop the
// pass for the others.
void Tweens::Report(std::exception_ptr e, const char* what) {
  if (log_ == TweenLogLevel::kNone) return;
  engine_.GetConsole().ReportException(e, what);
}

void Tweens::Finish(std::uint32_t slot, bool runCompletion) {
  // The completion is moved out first because Release clears it. Releasing before the call means
  // the callback sees its tween as inactive and may start a new one in the same slot.
  std::function<void()> done = runCompletion ? std::move(slots_[slot].onComplete) : nullptr;
  Release(slot);
  if (!done) return;
  try {
    done();
  } catch (...) {
    Report(std::current_exception(), "tween completion");
  }
}

// Without complete the tween stops where it is and no completion runs. With it, the end value is
// applied and the completion called, but not the update callback. A tween still waiting is begun
// first; if its target is gone it is just released.
bool Tweens::Kill(TweenId id, bool complete) {
  Tween* t = Find(id);
  if (!t) return false;
  const auto slot = static_cast<std::uint32_t>(id);
  if (complete && (t->started || Begin(*t))) {
    try {
      Apply(*t, 1, true);
    } catch (...) {
      Report(std::current_exception(), "tween");
    }
    Finish(slot, true);
  } else {
    Release(slot);
  }
  return true;
}

// Given a scene object, this also ends tweens on its components and its transform; given anything
// else, only tweens on exactly that object. Tweens without a target are never matched.
int Tweens::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  const ObjectId id = target->Id();
  auto* object = dynamic_cast<const SceneObject*>(target);
  std::vector<TweenId> doomed;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Tween& t = slots_[i];
    if (!t.active || !t.target) continue;
    bool match = t.target == id;
    if (!match && object) {
      Object* o = Object::FindById(t.target);
      if (auto* c = dynamic_cast<Component*>(o)) match = &c->Owner() == object;
      if (auto* tr = dynamic_cast<Transform*>(o)) match = match || &tr->Owner() == object;
    }
    if (match) doomed.push_back(IdOf(t.generation, i));
  }
  int n = 0;
  // Ids are gathered before any kill, since completions may start tweens, which are left alone, or
  // kill others on the list, for which Kill returns false and nothing is counted.
  for (TweenId tween : doomed) n += Kill(tween, complete) ? 1 : 0;
  return n;
}

// Includes tweens without a target. Those started by completions during the call survive.
int Tweens::KillAll(bool complete) {
  std::vector<TweenId> all;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].active) all.push_back(IdOf(slots_[i].generation, i));
  }
  int n = 0;
  for (TweenId tween : all) n += Kill(tween, complete) ? 1 : 0;
  return n;
}

void Tweens::Update() {
  // Raised before the walk, so tweens started since the last pass run now and those started during
  // this one don't.
  ++pass_;
  const Time& time = engine_.GetTime();
  // Indexing, because callbacks may start tweens and grow the pool; those wait for the next pass.
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    Tween* t = &slots_[i];
    if (!t->active || t->bornPass == pass_) continue;
    if (t->target && !Object::FindById(t->target)) {
      if (!safeMode_ && log_ <= TweenLogLevel::kWarnings)
        engine_.GetConsole().Warning("tween ended: its target was destroyed");
      // A lost target ends the tween without its completion; safe mode only leaves out the
      // warning.
      Release(i);
      continue;
    }
    float dt = t->unscaled ? time.UnscaledDelta() : time.Delta();
    if (!t->started) {
      if (t->delay > 0) {
        t->delay -= dt;
        if (t->delay > 0) continue;
        // The time left over after the delay counts towards the tween: a delay of 0.1 with a frame
        // of 0.25 starts it with 0.15 elapsed.
        dt = -t->delay;
        t->delay = 0;
      }
      bool begun = false;
      try {
        begun = Begin(*t);
      } catch (...) {
        Report(std::current_exception(), "tween start");
      }
      t = &slots_[i];
      // A starting value that threw and a target that is gone end the same way: released, with no
      // completion.
      if (!begun) {
        Release(i);
        continue;
      }
    }
    t->elapsed += dt;
    // A duration of 0 is last at once, so the division below never sees it.
    const bool last = t->elapsed >= t->duration;
    const float progress = last ? 1.0f : t->elapsed / t->duration;
    // Taken before the callbacks run, because a kill changes the slot's generation and the check
    // at the end needs the old one.
    const TweenId id = IdOf(t->generation, i);
    try {
      Apply(*t, progress, last);
      // Through the pool, not `t`: a setter that starts a tween may have grown it.
      if (const auto update = slots_[i].onUpdate) (*update)();
    } catch (...) {
      // A throw skips the rest of this step only: the tween goes on next frame, and one on its
      // last step still completes.
      Report(std::current_exception(), "tween");
    }
    // The update callback may have killed or completed it.
    if (last && Find(id)) Finish(i, true);
  }
}

}  // namespace engine
