// Particles, animation speeds, the skeleton graphic, trails, timeline outputs, shader warm-up, rigid-body
// constraints, media events and physics picking for scripts.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/fx/animator.h"
#include "engine/fx/media_players.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/skeleton_graphic.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/timeline/playable_director.h"
#include "framework/log/log.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_internal.h"

namespace CorvaneFramework {

namespace {

// Reaches engine objects on behalf of scripts, mostly through thin calls that return quietly when
// the pointer they are given is null. CollectBelow gathers components from a subtree for the
// particle and trail operations, and GraphicOf finds the skeleton graphic for both colour
// operations. Tween and event operations copy the Lua function into a callback that the engine
// runs later, after the operation has returned. The picking operations first turn a screen
// position into a ray or a world point through a camera. No state is kept here between calls.
float SystemLength(const engine::ParticleSystem& ps) {
  const engine::ParticleMainModule& main = ps.Main();
  const engine::ParticleEmissionModule& emission = ps.Emission();
  const float delay = main.startDelay.constant;
  const engine::MinMaxCurve& life = main.startLifetime;
  if (emission.bursts.empty()) {
    const float rate = emission.rateOverTime.constant;
    // At rate 0 one lifetime is counted, otherwise the longer of duration and lifetime. With delay
    // 1, duration 5 and lifetime 2 that is 3 at rate 0 and 6 at rate 10.
    return rate <= 0 ? delay + life.constant : delay + std::max(main.duration, life.constant);
  }
  // Every burst is judged by the system's start lifetime; the last one counted gives the length.
  float length = 0;
  for (const engine::ParticleBurst& burst : emission.bursts) {
    if (life.mode == engine::MinMaxCurve::Mode::kConstant) {
      length = burst.time + life.constant + delay;
    } else if (life.mode == engine::MinMaxCurve::Mode::kTwoConstants) {
      // A range of lifetimes counts by its upper end: a burst at 0.5 with lifetimes 1 to 3 and
      // delay 1 gives 4.5.
      length = burst.time + life.constantMax + delay;
    }
  }
  return length;
}

// Appends to `out` without clearing it, an object's own components before those of its children.
template <class T>
void CollectBelow(engine::SceneObject& go, bool includeInactive, std::vector<T*>& out) {
  // Returning here drops the whole subtree, which loses nothing active: whatever sits below an
  // inactive object is inactive in the hierarchy too.
  if (!includeInactive && !go.IsActiveInHierarchy()) return;
  for (T* c : go.GetComponents<T>()) {
    if (!c->IsDestroyed()) out.push_back(c);
  }
  const engine::Transform& t = go.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) CollectBelow(t.GetChild(i)->Owner(), includeInactive, out);
}

// Null comes back silently for a null object, but with a console warning naming the operation when
// the component is missing, so callers only test the pointer.
engine::SkeletonGraphic* GraphicOf(engine::SceneObject* go, const char* operation) {
  if (!go) return nullptr;
  auto* graphic = go->GetComponent<engine::SkeletonGraphic>();
  if (!graphic) {
    go->GetEngine().GetConsole().Warning(std::string(operation) + " failed for '" + go->Name() +
                                         "': no SkeletonGraphic");
  }
  return graphic;
}

}  // namespace

using helper_detail::CameraOr;

// Takes the longest system, not the sum: lengths 3 and 6 give 6. An empty list gives 0, and -1
// stands for a looping system, so a caller must test for a negative result before using it as a
// delay.
float LuaHelper::ParticleSystemLength(const std::vector<engine::ParticleSystem*>& systems) {
  float result = 0;
  for (const engine::ParticleSystem* ps : systems) {
    // Tested before the loop flag, so a looping system whose emission is disabled does not turn
    // the result into -1.
    if (!ps || ps->IsDestroyed() || !ps->Emission().enabled) continue;
    if (ps->Main().loop) return -1;
    result = std::max(result, SystemLength(*ps));
  }
  return result;
}

std::vector<engine::ParticleSystem*> LuaHelper::GetAllParticleSystem(engine::SceneObject* go, bool includeInactive) {
  std::vector<engine::ParticleSystem*> out;
  if (!go) return out;
  CollectBelow(*go, includeInactive, out);
  if (auto* own = go->GetComponent<engine::ParticleSystem>()) out.push_back(own);
  return out;
}

void LuaHelper::SpeedAnimation(engine::LegacyAnimation* animation, float speed) {
  if (animation) animation->SetSpeed(speed);
}

void LuaHelper::SetRigelColor(engine::SceneObject* go, engine::Color color) {
  if (auto* graphic = GraphicOf(go, "SetRigelColor")) graphic->SetColor(color);
}

void LuaHelper::DORigelColor(engine::SceneObject* go, engine::Color color, float duration, engine::Ease ease,
                             const bridge::LuaFunction& callBack) {
  engine::SkeletonGraphic* graphic = GraphicOf(go, "DORigelColor");
  if (!graphic) return;
  engine::Tweens& tweens = engine::Tweens::Of(go->GetEngine());
  // The tween runs on after this call, so its lambdas hold a handle and test it each time instead
  // of trusting a raw pointer to a graphic that may be gone.
  engine::Handle<engine::SkeletonGraphic> target(graphic);
  const engine::TweenId id = tweens.ColorTo([target] { return target ? target->GetColor() : engine::Color{}; },
                                            [target](engine::Color c) {
                                              if (target) target->SetColor(c);
                                            },
                                            color, std::max(duration, 0.0f), graphic);
  tweens.SetEase(id, ease);
  if (callBack.IsAlive()) {
    // Copies of the completion lambda share this one LuaFunction rather than each copying it.
    auto done = std::make_shared<bridge::LuaFunction>(callBack);
    tweens.OnComplete(id, [done] { done->Call(); });
  }
}

void LuaHelper::ClearrailRender(engine::SceneObject* go, bool includeInactive) {
  if (!go || go->IsDestroyed()) return;
  std::vector<engine::TrailRenderer*> trails;
  CollectBelow(*go, includeInactive, trails);
  // The walk is finished before the first Clear, so clearing cannot disturb it.
  for (engine::TrailRenderer* trail : trails) trail->Clear();
}

std::vector<std::shared_ptr<engine::TimelineTrack>> LuaHelper::GetGenericBindings(engine::PlayableDirector* director) {
  if (!director || !director->Timeline()) return {};
  return director->Timeline()->Tracks();
}

void LuaHelper::Warmup(engine::assets::ShaderVariantCollection* svc) {
  if (!svc || svc->IsDestroyed()) {
    Log::info("[svc]预热失败 svc是null");
    return;
  }
  // The collection itself is asked, so scripts may request the same warm-up repeatedly.
  if (svc->IsWarmedUp()) {
    Log::infoFormat("[svc]{0}已经预热过了", svc->Name());
    return;
  }
  Log::infoFormat("[svc]{0}准备预热,shader数量:{1},变体数量:{2}", svc->Name(), svc->ShaderCount(), svc->VariantCount());
  svc->WarmUp();
  Log::infoFormat("[svc]{0}预热成功", svc->Name());
}

void LuaHelper::SetRigidBodyConstraints(const std::vector<int>& flags, engine::Rigidbody& body) {
  int combined = 0;
  // Merging bits makes order and duplicates irrelevant: {2, 4, 4} gives 6, and an empty list gives
  // 0. The body's current constraints are not merged in.
  for (int f : flags) combined |= f;
  body.SetConstraints(combined);
}

void LuaHelper::AddVideoLoopPointReached(engine::VideoPlayer* player, const bridge::LuaFunction& func) {
  if (!player || !func.IsAlive()) return;
  // Captured by value, because `func` is a reference that may be gone when the event fires.
  player->loopPointReached.AddListener([func] { func.Call(); });
}

void LuaHelper::AddMediaPlayerEndEvent(engine::MediaPlayer* player, const bridge::LuaFunction& func) {
  if (!player || !func.IsAlive()) return;
  player->events.AddListener([func](engine::MediaPlayer&, engine::MediaPlayer::EventType type) {
    // The player reports its different event types through one list, so the end has to be picked
    // out here.
    if (type == engine::MediaPlayer::EventType::kFinishedPlaying) func.Call();
  });
}

void LuaHelper::RigelCompleteAddEvent(engine::SkeletonAnimationState* state, const bridge::LuaFunction& func) {
  if (!state || !func.IsAlive()) return;
  // The state's int argument is dropped; the script function is called without arguments.
  state->complete.AddListener([func](int) { func.Call(); });
}

engine::RaycastHit LuaHelper::Raycast(engine::Vector3 screen, engine::Camera* camera) {
  const engine::Ray ray = CameraOr(camera, "Raycast").ScreenPointToRay(screen);
  return engine::Raycast(engine::Engine::Current(), ray);
}

std::vector<engine::RaycastHit> LuaHelper::RaycastAll(engine::Vector3 screen, engine::Camera* camera) {
  const engine::Ray ray = CameraOr(camera, "RaycastAll").ScreenPointToRay(screen);
  return engine::RaycastAll(engine::Engine::Current(), ray);
}

engine::RaycastHit2D LuaHelper::Raycast2D(engine::Camera& guiCamera) {
  const engine::Vector2 at = helper_detail::PointerPosition();
  // Only x and y go on to the 2D test, so the depth of the converted point does not matter.
  const engine::Vector3 world = guiCamera.ScreenToWorldPoint({at.x, at.y, 0});
  return engine::OverlapPoint2D(engine::Engine::Current(), {world.x, world.y});
}

}  // namespace CorvaneFramework
