// Engine.FX: animation clips with named events and the clip-list animation that plays them, plus the
// particle system's playing controls.
#include <memory>
#include <optional>
#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/component.h"
#include "engine/fx/animation_clip.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_system.h"

namespace bridge::detail {

// The clip is the one type here with a factory, so scripts can make clips themselves. The other
// three are components and get no factory in this function.
void RegisterEngineFxBindings(Binder& binder) {
  using namespace engine;

  // A clip is registered without a base class, unlike the components below, so it offers just the
  // entries listed here.
  binder.Class<AnimationClip>("Engine.FX.AnimationClip")
      .Factory([](std::optional<std::string> name, std::optional<float> length, std::optional<bool> loop) {
        // Each omitted argument gets its own default: a call with just "Run" makes a clip named
        // Run with length 1 that does not loop, and a call with nothing makes one named Clip.
        return std::make_shared<AnimationClip>(name.value_or("Clip"), length.value_or(1),
                                               loop.value_or(false));
      })
      .Property("name", &AnimationClip::Name, &AnimationClip::SetName)
      .Property("length", &AnimationClip::Length, &AnimationClip::SetLength)
      .Property("loop", &AnimationClip::IsLooping, &AnimationClip::SetLooping)
      .Property("eventCount", [](const AnimationClip& c) { return static_cast<int>(c.Events().size()); })
      .Method("AddEvent", [](AnimationClip& c, float time,
                             std::string parameter) { c.AddEvent(time, std::move(parameter)); })
      .Method("AddEvent",
              [](AnimationClip& c, float time, std::string function, std::string parameter) {
                // The two AddEvent forms differ in argument count, and the added function name
                // goes in the middle: (0.5, "hit") gives a time and a parameter, while (0.5,
                // "OnHit", "hit") gives a time, a function and a parameter. The braces fill the
                // event in that same order.
                c.AddEvent({time, std::move(function), std::move(parameter)});
              })
      .Method("ClearEvents", &AnimationClip::ClearEvents);

  // Play without a name passes an empty string on, so what to play in that case is decided by
  // LegacyAnimation and not here. The clip time and count are readable but have no setter.
  binder.Class<LegacyAnimation, Component>("Engine.FX.Animation")
      .Method("AddClip",
              [](LegacyAnimation& a, std::shared_ptr<AnimationClip> clip) { a.AddClip(std::move(clip)); })
      .Method("GetClip", [](LegacyAnimation& a, const std::string& name) { return a.GetClip(name); })
      .Method("Play",
              [](LegacyAnimation& a, std::optional<std::string> name) { return a.Play(name.value_or("")); })
      .Method("Stop", &LegacyAnimation::Stop)
      .Property("isPlaying", &LegacyAnimation::IsPlaying)
      .Property("clipTime", &LegacyAnimation::ClipTime)
      .Property("clipCount", [](const LegacyAnimation& a) { return static_cast<int>(a.ClipCount()); })
      .Property("speed", &LegacyAnimation::Speed, &LegacyAnimation::SetSpeed)
      .Property("playAutomatically", &LegacyAnimation::PlayAutomatically,
                &LegacyAnimation::SetPlayAutomatically);

  binder.Class<Animator, Component>("Engine.FX.Animator")
      .Property("speed", &Animator::Speed, &Animator::SetSpeed);

  // These are the playing controls. RegisterParticles adds the settings of the main and emission
  // modules to the same type and name later on.
  binder.Class<ParticleSystem, Component>("Engine.FX.ParticleSystem")
      .Method("Play", &ParticleSystem::Play)
      .Method("Stop", &ParticleSystem::Stop)
      .Property("isPlaying", &ParticleSystem::IsPlaying)
      .Property("simulationSpeed", &ParticleSystem::SimulationSpeed, &ParticleSystem::SetSimulationSpeed);
}

}  // namespace bridge::detail
