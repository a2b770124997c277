// Engine.Tween: tweens for scripts. Float takes a getter or a start value; vector and colour tweens take
// a start value. Every entry returns a tween reference whose setters return it again,
// so settings chain: Engine.Tween.Move(t, to, 0.5):SetEase("OutBack"):OnComplete(fn). Functions given
// as callbacks belong to the tween and are released when it ends.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"

namespace bridge::detail {

namespace {
using namespace engine;

// Starts tweens and lets scripts adjust or end them through a small value that holds nothing but
// an id. Each starting function fills in left-out options, asks the current engine's Tweens to
// begin, and wraps the returned id with Ref. The setters pass that id back to Tweens and return
// the same reference, which is what makes chaining work. The tween's state stays in Tweens, so
// copies of a reference all speak of the same tween. Names for channels, eases and log levels are
// turned into enum values first, and an unknown name throws before Tweens is asked to do anything.
struct TweenRef {
  TweenId id = 0;
};

// Looked up at every use instead of being stored in a TweenRef, so an id is always resolved
// against the engine that is current at the time of the call.
Tweens& All() {
  return Tweens::Of(Engine::Current());
}

// The match is exact, case included: "scale" works and "Scale" throws. The error lists the
// accepted words, so a new channel needs both a line here and a change to that text.
TransformChannel Channel(std::string_view name) {
  if (name == "position") return TransformChannel::kPosition;
  if (name == "rotation") return TransformChannel::kRotation;
  if (name == "scale") return TransformChannel::kScale;
  throw std::invalid_argument("Tween failed for '" + std::string(name) +
                              "': expected \"position\", \"rotation\" or \"scale\"");
}

// The engine's own name table decides what is valid; Eases returns the names a script can choose
// from.
Ease EaseNamed(std::string_view name) {
  if (auto e = EaseFromName(name)) return *e;
  throw std::invalid_argument("SetEase failed for '" + std::string(name) + "': unknown ease");
}

// As with channels, the match is exact and anything else throws, so a misspelt level never falls
// back silently to another one.
TweenLogLevel LogNamed(std::string_view name) {
  if (name == "all") return TweenLogLevel::kAll;
  if (name == "warnings") return TweenLogLevel::kWarnings;
  if (name == "errors") return TweenLogLevel::kErrors;
  if (name == "none") return TweenLogLevel::kNone;
  throw std::invalid_argument("Configure failed for '" + std::string(name) +
                              "': expected \"all\", \"warnings\", \"errors\" or \"none\"");
}

TweenRef Ref(TweenId id) {
  return TweenRef{id};
}
}  // namespace

void RegisterEngineTweenBindings(Binder& binder) {
  // The methods take the reference as const because they change the tween and not the id. Each
  // setter returns a copy with the same id, so a script may keep any link of a chain.
  binder.Class<TweenRef>("Engine.Tween.Handle")
      .Property("isActive", [](const TweenRef& r) { return All().IsActive(r.id); })
      .Method("SetDelay",
              [](const TweenRef& r, float s) {
                All().SetDelay(r.id, s);
                return r;
              })
      .Method("SetEase",
              [](const TweenRef& r, std::string_view name) {
                // EaseNamed runs before SetEase as its argument, so an unknown name throws and the
                // tween keeps the ease it had.
                All().SetEase(r.id, EaseNamed(name));
                return r;
              })
      .Method("SetUnscaled",
              [](const TweenRef& r, bool on) {
                All().SetUnscaled(r.id, on);
                return r;
              })
      .Method("OnUpdate",
              [](const TweenRef& r, std::function<void()> fn) {
                // The function is moved into Tweens; the reference itself keeps no callback.
                All().OnUpdate(r.id, std::move(fn));
                return r;
              })
      .Method("OnComplete",
              [](const TweenRef& r, std::function<void()> fn) {
                All().OnComplete(r.id, std::move(fn));
                return r;
              })
      .Method("Kill", [](const TweenRef& r, std::optional<bool> complete) {
        // Leaving out the flag means false. The static Kill further down does the same with the
        // reference as its first argument.
        return All().Kill(r.id, complete.value_or(false));
      });

  // Float is registered twice and the forms differ in the first argument: a function is used as
  // the getter, while a number becomes a fixed start. The other value tweens exist only in the
  // start value form.
  binder.StaticClass("Engine.Tween")
      .Function("Float",
                [](std::function<float()> get, std::function<void(float)> set, float end, float duration,
                   Handle<Object> target) { return Ref(All().Float(get, set, end, duration, target.Get())); })
      // From a start value: a script getter could only hand numbers back.
      .Function("Float",
                [](float from, std::function<void(float)> set, float end, float duration, Handle<Object> target) {
                  // Tweens wants a getter, so the start value is captured by copy in one that
                  // answers the same every time. For a tween from 2 to 5 it returns 2 whenever it
                  // is asked, whatever the setter has written since.
                  return Ref(All().Float([from] { return from; }, set, end, duration, target.Get()));
                })
      .Function("Vector2",
                [](Vector2 from, std::function<void(Vector2)> set, Vector2 end, float duration,
                   Handle<Object> target) {
                  return Ref(All().Vector2To([from] { return from; }, set, end, duration, target.Get()));
                })
      .Function("Vector3",
                [](Vector3 from, std::function<void(Vector3)> set, Vector3 end, float duration,
                   Handle<Object> target) {
                  return Ref(All().Vector3To([from] { return from; }, set, end, duration, target.Get()));
                })
      .Function("Color",
                [](Color from, std::function<void(Color)> set, Color end, float duration, Handle<Object> target) {
                  return Ref(All().ColorTo([from] { return from; }, set, end, duration, target.Get()));
                })
      .Function("Move",
                [](Transform& t, Vector3 end, float duration, std::optional<bool> snapping) {
                  // A left-out snapping flag counts as false here and in the other movement
                  // functions.
                  return Ref(All().MoveLocal(t, end, duration, snapping.value_or(false)));
                })
      .Function("AnchoredMove",
                [](LayoutRect& r, Vector2 end, float duration, std::optional<bool> snapping) {
                  return Ref(All().MoveAnchored(r, end, duration, snapping.value_or(false)));
                })
      .Function("Scroll",
                [](Scroller& s, Vector2 end, float duration) { return Ref(All().ScrollTo(s, end, duration)); })
      .Function("Shake",
                [](Transform& t, std::string_view channel, float duration, Vector3 strength,
                   std::optional<int> vibrato, std::optional<float> randomness, std::optional<bool> snapping,
                   std::optional<bool> fadeOut) {
                  // Left-out options fall back in two ways: vibrato and randomness keep the values
                  // ShakeSettings starts with, while snapping and fadeOut are fixed here as false
                  // and true. Changing the struct's defaults therefore affects scripts only for
                  // the first two.
                  ShakeSettings s;
                  s.duration = duration;
                  s.strength = strength;
                  // The right side reads the field before it is overwritten, so an absent argument
                  // writes the default back unchanged.
                  s.vibrato = vibrato.value_or(s.vibrato);
                  s.randomness = randomness.value_or(s.randomness);
                  s.snapping = snapping.value_or(false);
                  s.fadeOut = fadeOut.value_or(true);
                  // Channel is resolved while the arguments are built, so a bad name throws before
                  // a shake has begun.
                  return Ref(All().Shake(t, Channel(channel), s));
                })
      .Function("Punch",
                [](Transform& t, std::string_view channel, Vector3 punch, float duration,
                   std::optional<int> vibrato, std::optional<float> elasticity, std::optional<bool> snapping) {
                  // Follows the same pattern as Shake: vibrato and elasticity keep the struct's
                  // starting values when left out, and snapping becomes false.
                  PunchSettings s;
                  s.duration = duration;
                  s.punch = punch;
                  s.vibrato = vibrato.value_or(s.vibrato);
                  s.elasticity = elasticity.value_or(s.elasticity);
                  s.snapping = snapping.value_or(false);
                  return Ref(All().Punch(t, Channel(channel), s));
                })
      .Function("Jump",
                [](Transform& t, Vector3 end, float power, int jumps, float duration, std::optional<bool> snapping) {
                  // Only snapping may be left out; the other four values must come from the
                  // script, so none of the struct's defaults reach it.
                  JumpSettings s;
                  s.end = end;
                  s.power = power;
                  s.jumps = jumps;
                  s.duration = duration;
                  s.snapping = snapping.value_or(false);
                  return Ref(All().Jump(t, s));
                })
      .Function("Kill", [](const TweenRef& r, std::optional<bool> complete) {
        return All().Kill(r.id, complete.value_or(false));
      })
      .Function("KillTarget", [](Handle<Object> target, std::optional<bool> complete) {
        // Works by object and not by reference, so a script can end tweens it kept no handle for.
        return All().KillTarget(target.Get(), complete.value_or(false));
      })
      .Function("KillAll", [](std::optional<bool> complete) { return All().KillAll(complete.value_or(false)); })
      .Function("IsActive", [](const TweenRef& r) { return All().IsActive(r.id); })
      // Any whole seed a script has (a clock reading, a negative number) is taken modulo 2^32.
      .Function("SetSeed", [](std::int64_t seed) { All().SetSeed(static_cast<std::uint32_t>(seed)); })
      .Function("Configure",
                [](bool recycling, bool safeMode, std::string_view log) {
                  // LogNamed throws before Configure is entered, so a bad level leaves recycling
                  // and safeMode as they were too.
                  All().Configure(recycling, safeMode, LogNamed(log));
                })
      .Function("Eases",
                [] {
                  std::vector<std::string> names;
                  // The loop includes its upper bound and relies on the Ease values running
                  // without gaps from 0 to kInOutBounce. An ease added after kInOutBounce is left
                  // out of the list until this bound is moved.
                  for (int i = 0; i <= static_cast<int>(Ease::kInOutBounce); ++i)
                    names.emplace_back(EaseName(static_cast<Ease>(i)));
                  return names;
                })
      .StaticProperty("activeCount", [] { return static_cast<int>(All().ActiveCount()); });
}

}  // namespace bridge::detail
