// Engine.FX for what the script helpers read and set: the particle system's main and emission modules,
// trails, the video players, the skeletal-animation graphic, legacy animation state speeds; shader
// variant collections; rigid-body constraints and the physics queries (Engine.Physics.Raycast, ...).
#include <optional>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/core/engine.h"
#include "engine/fx/media_players.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/skeleton_graphic.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_context.h"

namespace bridge::detail {

namespace {
using namespace engine;

// Gives scripts a readable name for a curve mode. It is the reverse of ModeNamed, so a mode added
// to one must be added to the other, or a name that was read could not be written back.
const char* ModeName(MinMaxCurve::Mode m) {
  switch (m) {
    case MinMaxCurve::Mode::kConstant: return "Constant";
    case MinMaxCurve::Mode::kCurve: return "Curve";
    case MinMaxCurve::Mode::kTwoCurves: return "TwoCurves";
    case MinMaxCurve::Mode::kTwoConstants: return "TwoConstants";
  }
  // Reached when m holds a value outside the four enumerators, which a cast can produce. Without
  // this return the function would end with no value, which is undefined behaviour.
  return "Constant";
}

// The match is exact and case-sensitive: "TwoCurves" is accepted while "twocurves" throws.
MinMaxCurve::Mode ModeNamed(const std::string& name) {
  if (name == "Constant") return MinMaxCurve::Mode::kConstant;
  if (name == "Curve") return MinMaxCurve::Mode::kCurve;
  if (name == "TwoCurves") return MinMaxCurve::Mode::kTwoCurves;
  if (name == "TwoConstants") return MinMaxCurve::Mode::kTwoConstants;
  // The message names startLifetimeMode because that property's setter is the one caller. A second
  // caller would need its own wording.
  throw std::invalid_argument("startLifetimeMode failed for '" + name +
                              "': expected \"Constant\", \"Curve\", \"TwoCurves\" or \"TwoConstants\"");
}

// Getters and setters reach into the system's main and emission modules in place, so a write
// changes the live settings directly and no separate apply step follows.
void RegisterParticles(Binder& binder) {
  using PS = ParticleSystem;
  // Writing a plain number to startDelay, startLifetime or rateOverTime replaces the whole curve,
  // so setting startLifetime to 2 after SetStartLifetimeRange(1, 3) discards that range. Reading
  // differs: startDelay and rateOverTime report the curve's Max(), while startLifetime reports its
  // constant field whatever the mode. Writing startLifetimeMode changes the mode alone and leaves
  // the stored values as they are. A negative maxParticles is stored as 0, so -5 becomes 0.
  binder.Class<PS, Component>("Engine.FX.ParticleSystem")
      .Property("duration", [](const PS& p) { return p.Main().duration; },
                [](PS& p, float v) { p.Main().duration = v; })
      .Property("loop", [](const PS& p) { return p.Main().loop; }, [](PS& p, bool v) { p.Main().loop = v; })
      .Property("startDelay", [](const PS& p) { return p.Main().startDelay.Max(); },
                [](PS& p, float v) { p.Main().startDelay = MinMaxCurve(v); })
      .Property("startLifetime", [](const PS& p) { return p.Main().startLifetime.constant; },
                [](PS& p, float v) { p.Main().startLifetime = MinMaxCurve(v); })
      .Property("startLifetimeMode", [](const PS& p) { return std::string(ModeName(p.Main().startLifetime.mode)); },
                [](PS& p, const std::string& v) { p.Main().startLifetime.mode = ModeNamed(v); })
      .Method("SetStartLifetimeRange",
              [](PS& p, float low, float high) { p.Main().startLifetime = MinMaxCurve(low, high); })
      .Property("startLifetimeMin", [](const PS& p) { return p.Main().startLifetime.constantMin; })
      .Property("startLifetimeMax", [](const PS& p) { return p.Main().startLifetime.constantMax; })
      .Property("startColor", [](const PS& p) { return p.Main().startColor; },
                [](PS& p, Color c) { p.Main().startColor = c; })
      .Property("maxParticles", [](const PS& p) { return p.Main().maxParticles; },
                [](PS& p, int v) { p.Main().maxParticles = v < 0 ? 0 : v; })
      .Property("emissionEnabled", [](const PS& p) { return p.Emission().enabled; },
                [](PS& p, bool v) { p.Emission().enabled = v; })
      .Property("rateOverTime", [](const PS& p) { return p.Emission().rateOverTime.Max(); },
                [](PS& p, float v) { p.Emission().rateOverTime = MinMaxCurve(v); })
      .Property("burstCount", [](const PS& p) { return static_cast<int>(p.Emission().bursts.size()); })
      .Method("AddBurst",
              [](PS& p, float time, std::optional<int> count) {
                // An omitted count becomes 30. Bursts are appended in call order and are not
                // sorted by time here, so adding one at 2 and then one at 1 stores them in that
                // order.
                p.Emission().bursts.push_back({time, count.value_or(30)});
              })
      .Method("ClearBursts", [](PS& p) { p.Emission().bursts.clear(); })
      .Method("Simulate", [](PS& p, float t, std::optional<bool> restart) { p.Simulate(t, restart.value_or(true)); })
      .Property("particleCount", &PS::ParticleCount);
}

// Registers the players and the objects that go with them. Most entries bind straight to members;
// lambdas appear where an argument is optional, needs a check or has to be converted.
void RegisterMedia(Binder& binder) {
  binder.Class<TrailRenderer, Component>("Engine.FX.TrailRenderer")
      .Property("time", &TrailRenderer::Time, &TrailRenderer::SetTime)
      .Property("emitting", &TrailRenderer::Emitting, &TrailRenderer::SetEmitting)
      .Property("positionCount", &TrailRenderer::PositionCount)
      .Method("GetPosition", &TrailRenderer::GetPosition)
      .Method("Clear", &TrailRenderer::Clear);

  // Scripts can set the length and looping, but the playing state and the time are read-only and
  // change through Play, Pause and Stop.
  binder.Class<VideoPlayer, Component>("Engine.FX.VideoPlayer")
      .Property("length", &VideoPlayer::Length, &VideoPlayer::SetLength)
      .Property("isLooping", &VideoPlayer::IsLooping, &VideoPlayer::SetLooping)
      .Property("isPlaying", &VideoPlayer::IsPlaying)
      .Property("time", &VideoPlayer::Time)
      .Method("Play", &VideoPlayer::Play)
      .Method("Pause", &VideoPlayer::Pause)
      .Method("Stop", &VideoPlayer::Stop);

  using Event = MediaPlayer::EventType;
  // The event type crosses from Lua as a plain int, so Raise has to check it before turning it
  // into an enumerator.
  binder.Class<MediaPlayer, Component>("Engine.FX.MediaPlayer")
      .Property("length", &MediaPlayer::Length, &MediaPlayer::SetLength)
      .Property("isPlaying", &MediaPlayer::IsPlaying)
      .Method("Play", &MediaPlayer::Play)
      .Method("Stop", &MediaPlayer::Stop)
      .Method("Raise", [](MediaPlayer& m, int type) {
        // The check assumes the enumerators run from 0 without gaps and that kError is the
        // highest. An event added after kError would be refused here until the upper bound is
        // changed.
        if (type < 0 || type > static_cast<int>(Event::kError)) {
          throw std::invalid_argument("Raise failed for '" + std::to_string(type) + "': unknown media event");
        }
        // The cast comes after the range check, so under that assumption it yields a named event.
        m.Raise(static_cast<Event>(type));
      });
  // Publishes the event numbers that Raise expects, so a script passes MediaPlayerEvent.Started
  // instead of a literal. The values are taken from the enum and follow it if it is renumbered,
  // but a new event needs its own entry here.
  binder.StaticClass("Engine.FX.MediaPlayerEvent")
      .Constant("MetaDataReady", static_cast<int>(Event::kMetaDataReady))
      .Constant("ReadyToPlay", static_cast<int>(Event::kReadyToPlay))
      .Constant("Started", static_cast<int>(Event::kStarted))
      .Constant("FirstFrameReady", static_cast<int>(Event::kFirstFrameReady))
      .Constant("FinishedPlaying", static_cast<int>(Event::kFinishedPlaying))
      .Constant("Closing", static_cast<int>(Event::kClosing))
      .Constant("Error", static_cast<int>(Event::kError));

  // The state is a plain class and not a component. It has no factory here, and scripts reach it
  // through the state property of SkeletonGraphic below.
  binder.Class<SkeletonAnimationState>("Engine.FX.SkeletonState")
      .Method("SetAnimation",
              [](SkeletonAnimationState& s, int track, std::string name, float duration, std::optional<bool> loop) {
                // The script supplies the duration along with the animation name. An omitted loop
                // flag means false.
                s.SetAnimation(track, std::move(name), duration, loop.value_or(false));
              })
      .Method("ClearTrack", &SkeletonAnimationState::ClearTrack)
      .Method("Current", &SkeletonAnimationState::Current);
  // The color can be read and written, while state has no setter: scripts change the state
  // object's tracks and do not swap the object.
  binder.Class<SkeletonGraphic, Component>("Engine.FX.SkeletonGraphic")
      .Property("color", &SkeletonGraphic::GetColor, &SkeletonGraphic::SetColor)
      .Property("state", [](const SkeletonGraphic& g) { return g.State(); });

  // Adds to the entries that the asset bindings register under this name. An omitted shader list
  // becomes an empty one, and an omitted variant count is passed as -1, which keeps it distinct
  // from an explicit 0.
  binder.Class<assets::ShaderVariantCollection, Object>("Engine.Assets.ShaderVariantCollection")
      .Factory([](std::string name, std::optional<std::vector<std::string>> shaders, std::optional<int> variants) {
        // Kept like the other assets scripts make, until destroyed or the engine goes.
        return RenderContext::Current().KeepForScripts(std::make_shared<assets::ShaderVariantCollection>(
            std::move(name), shaders.value_or(std::vector<std::string>{}), variants.value_or(-1)));
      })
      .Property("shaderCount", &assets::ShaderVariantCollection::ShaderCount)
      .Property("variantCount", &assets::ShaderVariantCollection::VariantCount)
      .Property("isWarmedUp", &assets::ShaderVariantCollection::IsWarmedUp)
      .Method("WarmUp", &assets::ShaderVariantCollection::WarmUp);
}

// Adds constraints to the rigid body, then publishes the hit records and the queries that return
// them.
void RegisterPhysicsQueries(Binder& binder) {
  // Second registration of this type and name; velocity, mass and isKinematic come from
  // RegisterEnginePhysicsBindings.
  binder.Class<Rigidbody, Component>("Engine.Physics.Rigidbody")
      .Property("constraints", &Rigidbody::Constraints, &Rigidbody::SetConstraints);
  // The constants are the engine's own enumerators cast to int, so scripts should use these names
  // and not copy the numbers.
  binder.StaticClass("Engine.Physics.Constraints")
      .Constant("None", static_cast<int>(kConstraintsNone))
      .Constant("FreezePositionX", static_cast<int>(kFreezePositionX))
      .Constant("FreezePositionY", static_cast<int>(kFreezePositionY))
      .Constant("FreezePositionZ", static_cast<int>(kFreezePositionZ))
      .Constant("FreezeRotationX", static_cast<int>(kFreezeRotationX))
      .Constant("FreezeRotationY", static_cast<int>(kFreezeRotationY))
      .Constant("FreezeRotationZ", static_cast<int>(kFreezeRotationZ))
      .Constant("FreezePosition", static_cast<int>(kFreezePosition))
      .Constant("FreezeRotation", static_cast<int>(kFreezeRotation))
      .Constant("FreezeAll", static_cast<int>(kFreezeAll));

  // Hit records are results, so their properties have getters alone.
  binder.Class<RaycastHit>("Engine.Physics.RaycastHit")
      .Property("collider", [](const RaycastHit& h) { return h.collider; })
      .Property("point", [](const RaycastHit& h) { return h.point; })
      .Property("normal", [](const RaycastHit& h) { return h.normal; })
      .Property("distance", [](const RaycastHit& h) { return h.distance; });
  // The 2D hit offers just the collider and the point; a script written for the 3D hit cannot read
  // normal or distance from it.
  binder.Class<RaycastHit2D>("Engine.Physics.RaycastHit2D")
      .Property("collider", [](const RaycastHit2D& h) { return h.collider; })
      .Property("point", [](const RaycastHit2D& h) { return h.point; });
  // The queries run against the engine that is current at the time of the call, not the one
  // present at registration.
  binder.StaticClass("Engine.Physics.Query")
      .Function("Raycast",
                [](Vector3 origin, Vector3 direction, std::optional<float> maxDistance) {
                  // Normalizing makes maxDistance a plain length, whatever the length of the given
                  // vector: direction (0, 0, 10) with maxDistance 5 reaches 5 units, not 50. An
                  // omitted maxDistance becomes kUnlimited.
                  return Raycast(Engine::Current(), Ray{origin, direction.Normalized()},
                                 maxDistance.value_or(kUnlimited));
                })
      .Function("RaycastAll",
                [](Vector3 origin, Vector3 direction, std::optional<float> maxDistance) {
                  // Prepares the ray and the default distance just as Raycast does. Keep the two
                  // alike, or the same arguments would test different rays.
                  return RaycastAll(Engine::Current(), Ray{origin, direction.Normalized()},
                                    maxDistance.value_or(kUnlimited));
                })
      .Function("OverlapPoint2D", [](Vector2 point) { return OverlapPoint2D(Engine::Current(), point); });
}

}  // namespace

// The three groups share nothing but the binder and register different names, so their order among
// themselves carries no meaning.
void RegisterEngineFxMediaBindings(Binder& binder) {
  RegisterParticles(binder);
  RegisterMedia(binder);
  RegisterPhysicsQueries(binder);
}

}  // namespace bridge::detail
