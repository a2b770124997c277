/*
 * Publishes the LuaHelper operations to Lua as the static class CorvaneFramework.LuaHelper, along
 * with the NumberTween and TextLocation classes. RegisterLuaHelperBindings makes one
 * StaticClassBuilder and passes it by reference through the group functions, so their entries
 * gather on the same script class. Most entries are thin lambdas that turn what a script passes
 * into what LuaHelper takes: handles become raw pointers, left-out arguments get defaults, easing
 * names become enum values. The rules for null objects mostly live in LuaHelper, so the wrappers
 * tend to pass null on. The shared state is the pair of static hook functions on LuaHelper.
 */
#include "framework/lua/lua_helper_bindings.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "bridge/lua_state.h"
#include "bridge/lua_value.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/fx/animator.h"
#include "engine/fx/media_players.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/skeleton_graphic.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/timeline/playable_director.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/canvas.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_internal.h"
#include "framework/lua/text_location.h"
#include "framework/update/version.h"

namespace CorvaneFramework {

namespace {

using engine::Camera;
using engine::Canvas;
using engine::Handle;
using engine::Object;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using Obj = Handle<Object>;
using Out = bridge::Out<float>;

// A number tween a script can stop.
struct NumberTween {
  // 0 stands for no tween. NumJumpTextSwoopReturn turns that id into an empty result, so the
  // NumberTween it hands to a script starts with a nonzero id.
  engine::TweenId id = 0;
};

// Fetched from the current engine at each use and not stored, so a NumberTween carries just an id
// and keeps no pointer to the tween engine.
engine::Tweens& Tweens() {
  return engine::Tweens::Of(engine::Engine::Current());
}

// Scripts name the easing as Engine.Tween does; nil is the tween engine's default.
engine::Ease EaseOf(const std::optional<std::string>& name, const char* operation = "NumJumpTextSwoop") {
  // An absent name and a wrong name are treated differently: the first gives kOutQuad, the second
  // throws. With operation "DORigelColor" and an unknown name 'Foo' the message reads
  // "DORigelColor failed for 'Foo': unknown ease". Callers evaluate this as an argument, so the
  // throw comes before the tween operation is entered.
  if (!name) return engine::Ease::kOutQuad;
  if (auto e = engine::EaseFromName(*name)) return *e;
  throw std::invalid_argument(std::string(operation) + " failed for '" + *name + "': unknown ease");
}

// The lookup asks for the engine::Component base, which lets one function serve the six manager
// getters. It runs again at each call, so nothing here holds on to a manager.
engine::Component* Manager(const char* name) {
  return CorvaneAppFacade::Instance().GetManager<engine::Component>(name);
}

// The entries take Handle<Object> instead of a reference so that a script may pass an object that
// is already gone. Get() then yields null, setters do nothing and readers return kNoValue:
// GetPositionX on a destroyed object gives -9999, which a script has to tell apart from a real
// coordinate.
void RegisterTransforms(bridge::StaticClassBuilder& h) {
  h.Function("SetScale", [](Obj o, float x, float y, float z) { LuaHelper::SetScale(o.Get(), x, y, z); })
      .Function("SetPos", [](Obj o, float x, float y, float z) { LuaHelper::SetPos(o.Get(), x, y, z); })
      .Function("SetLocalPos", [](Obj o, float x, float y, float z) { LuaHelper::SetLocalPos(o.Get(), x, y, z); })
      .Function("SetRectTransformPos", [](Obj o, float x, float y) { LuaHelper::SetRectTransformPos(o.Get(), x, y); })
      .Function("GetScaleX", [](Obj o) { return LuaHelper::GetScale(o.Get()).x; })
      .Function("GetScaleY", [](Obj o) { return LuaHelper::GetScale(o.Get()).y; })
      .Function("GetScaleZ", [](Obj o) { return LuaHelper::GetScale(o.Get()).z; })
      .Function("GetPosition",
                [](Obj o, Out x, Out y, Out z) {
                  // The position is read once and then split, so the three outputs belong to the
                  // same moment. A script that calls GetPositionX, GetPositionY and GetPositionZ
                  // makes three separate reads.
                  const Vector3 p = LuaHelper::GetPosition(o.Get());
                  x = p.x, y = p.y, z = p.z;
                })
      .Function("GetPositionX", [](Obj o) { return LuaHelper::GetPosition(o.Get()).x; })
      .Function("GetPositionY", [](Obj o) { return LuaHelper::GetPosition(o.Get()).y; })
      .Function("GetPositionZ", [](Obj o) { return LuaHelper::GetPosition(o.Get()).z; })
      .Function("GetLocalPosition",
                [](Obj o, Out x, Out y, Out z) {
                  // Same split as GetPosition, over the local position; for a null or destroyed
                  // object the three outputs are -9999.
                  const Vector3 p = LuaHelper::GetLocalPosition(o.Get());
                  x = p.x, y = p.y, z = p.z;
                })
      .Function("GetLocalPositionX", [](Obj o) { return LuaHelper::GetLocalPosition(o.Get()).x; })
      .Function("GetLocalPositionY", [](Obj o) { return LuaHelper::GetLocalPosition(o.Get()).y; })
      .Function("GetLocalPositionZ", [](Obj o) { return LuaHelper::GetLocalPosition(o.Get()).z; })
      .Function("GetAnchoredPosition",
                [](Obj o, Out x, Out y) {
                  // No operation name is passed here because the default is already
                  // "GetAnchoredPosition". The X and Y readers below pass their own names, so that
                  // the error for a missing layout rectangle names the function the script called.
                  const Vector2 p = LuaHelper::GetAnchoredPosition(o.Get());
                  x = p.x, y = p.y;
                })
      .Function("GetAnchoredPositionX",
                [](Obj o) { return LuaHelper::GetAnchoredPosition(o.Get(), "GetAnchoredPositionX").x; })
      .Function("GetAnchoredPositionY",
                [](Obj o) { return LuaHelper::GetAnchoredPosition(o.Get(), "GetAnchoredPositionY").y; });
}

void RegisterTree(bridge::StaticClassBuilder& h) {
  using GoH = Handle<SceneObject>;
  // GetChildren and GetChildrenAsArray run the same code. Both names are part of what scripts can
  // call, so a change to one result should be made to the other as well.
  h.Function("GetChildren", [](GoH go) { return LuaHelper::GetChildren(go.Get()); })
      .Function("GetChildrenAsArray", [](GoH go) { return LuaHelper::GetChildren(go.Get()); })
      .Function("GetChildByName",
                [](GoH go, const std::string& name, std::optional<bool> includeInactive) {
                  // Leaving out includeInactive means false, so inactive descendants are not found
                  // unless the script asks for them. The result is wrapped in a handle, as the
                  // arguments are; when nothing has the name the handle is made from null.
                  return Handle<SceneObject>(
                      LuaHelper::GetChildByName(go.Get(), name, includeInactive.value_or(false)));
                })
      .Function("GetRootObject",
                [](const std::optional<std::string>& name) {
                  // The optional name goes through untouched, which leaves the meaning of nil to
                  // LuaHelper::GetRootObject.
                  return Handle<SceneObject>(LuaHelper::GetRootObject(name));
                })
      // Destroyed means gone: an object whose destruction is due at the end of the frame is still there.
      .Function("ObjectIsNull", [](Obj o) { return o.Get() == nullptr; })
      .Function("Instantiate",
                [](SceneObject& source) { return Handle<SceneObject>(SceneObject::Clone(source)); })
      .Function("Instantiate",
                [](SceneObject& source, engine::Transform* parent) {
                  return Handle<SceneObject>(SceneObject::Clone(source, parent));
                })
      .Function("SetActive", [](GoH go, bool active) { LuaHelper::SetActive(go.Get(), active); });
}

// Conversions that can use a camera are registered twice under one name, with and without the
// camera argument. The short form passes nullptr, which LuaHelper reads as the main camera; with
// no main camera the call is an error naming the operation.
void RegisterCoordinates(bridge::StaticClassBuilder& h) {
  h.Function("WorldToScreenPoint", [](Vector3 p) { return LuaHelper::WorldToScreenPoint(p, nullptr); })
      .Function("WorldToScreenPoint", [](Vector3 p, Camera* c) { return LuaHelper::WorldToScreenPoint(p, c); })
      .Function("ScreenToWorldPoint", [](Vector3 p) { return LuaHelper::ScreenToWorldPoint(p, nullptr); })
      .Function("ScreenToWorldPoint", [](Vector3 p, Camera* c) { return LuaHelper::ScreenToWorldPoint(p, c); })
      .Function("WorldToCanvasPoint",
                [](Canvas& canvas, Vector3 p) { return LuaHelper::WorldToCanvasPoint(canvas, p, nullptr); })
      .Function("WorldToCanvasPoint",
                [](Canvas& canvas, Vector3 p, Camera* c) { return LuaHelper::WorldToCanvasPoint(canvas, p, c); })
      .Function("SetHUDPos",
                [](Handle<SceneObject> hud, Handle<SceneObject> role, Canvas& canvas, float xOffset, float high) {
                  // Both objects arrive as handles, so either may be gone by the time a script
                  // updates its HUD; the null is handed on. The canvas is a reference and has to
                  // be there.
                  LuaHelper::SetHUDPos(hud.Get(), role.Get(), canvas, xOffset, high);
                })
      .Function("ScreenToCanvasPoint",
                [](Vector3 screen, Canvas& canvas) { return LuaHelper::ScreenToCanvasPoint(screen, canvas); })
      .Function("ScreenToCanvasPoint",
                [](Vector2 screen, Canvas& canvas) {
                  // A two-component screen point is widened with z = 0 to reach the one
                  // implementation: (120, 40) goes in as (120, 40, 0).
                  return LuaHelper::ScreenToCanvasPoint({screen.x, screen.y, 0}, canvas);
                })
      .Function("CheckRayOverObject", &LuaHelper::CheckRayOverObject)
      .Function("GetTouchPressure", &LuaHelper::GetTouchPressure)
      .Function("GetTouchMaxPressure", &LuaHelper::GetTouchMaxPressure);
}

// Needs the binder as well as the class builder because NumberTween is a class with instances, not
// another static function. Each of the two hooks can be set by a function or through a static
// property; both ways write the same LuaHelper member, so the last write wins.
void RegisterScriptHooks(bridge::Binder& binder, bridge::StaticClassBuilder& h) {
  // The script object is a small value holding an id. isActive and Kill ask the tween engine about
  // that id at the time of the call, so copies of one NumberTween refer to the same tween.
  binder.Class<NumberTween>("CorvaneFramework.NumberTween")
      .Property("isActive", [](const NumberTween& t) { return Tweens().IsActive(t.id); })
      .Method("Kill", [](const NumberTween& t, std::optional<bool> complete) {
        // Without an argument the tween is killed with complete = false. The result of the
        // engine's Kill goes back to the script.
        return Tweens().Kill(t.id, complete.value_or(false));
      });
  using Name = std::optional<std::string>;
  using Fn = bridge::LuaFunction;
  // This form drops the tween id, so the script gets nothing to stop the tween with.
  // NumJumpTextSwoopReturn takes the same arguments and is the one to use when the tween may have
  // to be killed early.
  h.Function("NumJumpTextSwoop",
             [](const Fn& update, float from, float to, float dur, const Fn& end, const Name& ease) {
               LuaHelper::NumJumpTextSwoop(update, from, to, dur, end, EaseOf(ease));
             })
      .Function("NumJumpTextSwoopReturn",
                [](const Fn& update, float from, float to, float dur, const Fn& end,
                   const Name& ease) -> std::optional<NumberTween> {
                  const engine::TweenId id = LuaHelper::NumJumpTextSwoop(update, from, to, dur, end, EaseOf(ease));
                  // An id of 0 comes back when the update function is null. Returning an empty
                  // optional keeps scripts from holding a NumberTween that refers to no tween.
                  if (id == 0) return std::nullopt;
                  return NumberTween{id};
                })
      .Function("OnCallLuaFunc",
                [](const std::vector<std::uint8_t>& data, const Fn& func) {
                  // A function that is no longer alive is skipped without an error, so a late
                  // callback does nothing. The bytes are handed over as a vector, while
                  // OnJsonCallFunc below passes a string.
                  if (func.IsAlive()) func.Call(data);
                })
      .Function("OnJsonCallFunc",
                [](const std::string& data, const Fn& func) {
                  // The text is passed on as it is: no JSON is parsed here, so the receiving
                  // function has to decode it.
                  if (func.IsAlive()) func.Call(data);
                })
      .Function("SetAutoLocationTextAction", [](const Fn& f) { LuaHelper::autoTextLocationAction = f; })
      .Function("SetAutoAudioConfig", [](const Fn& f) { LuaHelper::autoAudioAction = f; })
      .StaticProperty(
          "autoTextLocationAction", [] { return LuaHelper::autoTextLocationAction; },
          [](const Fn& f) { LuaHelper::autoTextLocationAction = f; })
      .StaticProperty(
          "autoAudioAction", [] { return LuaHelper::autoAudioAction; },
          [](const Fn& f) { LuaHelper::autoAudioAction = f; });
}

// Entries whose LuaHelper signature already suits scripts are registered by function pointer. The
// others need a lambda because they read the Lua state, call another class or pick a manager name.
void RegisterDevice(bridge::StaticClassBuilder& h) {
  h.Function("SetAutoRotationLandscape", &LuaHelper::SetAutoRotationLandscape)
      .Function("SetAutoRotationPortrait", &LuaHelper::SetAutoRotationPortrait)
      .Function("OpenUrl", &LuaHelper::OpenUrl)
      .Function("StringRelaceAll", &LuaHelper::StringRelaceAll)
      .Function("GetClientVersion", [] { return Version::GetVersion(); })
      // A class table scripts can reach by its full name; nil for anything else.
      .Function("GetType",
                [](lua_State* L, const std::optional<std::string>& name) {
                  bridge::LuaState* state = bridge::LuaState::From(L);
                  // A nil name, an empty name and a missing state all end in an empty LuaValue,
                  // and the state is tested here before it is used below.
                  if (!name || name->empty() || !state) return bridge::LuaValue();
                  // The name goes to GetGlobal whole, dots included. A global that exists but is a
                  // number, string or function fails the Table test and also gives the empty
                  // value.
                  bridge::LuaValue found = state->GetGlobal(*name);
                  return found.GetKind() == bridge::LuaValue::Kind::Table ? found : bridge::LuaValue();
                })
      .Function("LoadGlyphSetting", &LuaHelper::LoadGlyphSetting)
      .Function("GetResManager", [] { return Manager(ManagerName::Resource); })
      .Function("GetNetManager", [] { return Manager(ManagerName::Network); })
      .Function("GetSoundManager", [] { return Manager(ManagerName::Sound); })
      .Function("GetSceneManager", [] { return Manager(ManagerName::Scene); })
      .Function("GetGameManager", [] { return Manager(ManagerName::Game); })
      .Function("GetNativeManager", [] { return Manager(ManagerName::Native); });
}

void RegisterEffects(bridge::StaticClassBuilder& h) {
  using engine::ParticleSystem;
  using GoH = Handle<SceneObject>;
  using Fn = bridge::LuaFunction;
  h.Function("ParticleSystemLength",
             [](const std::optional<std::vector<ParticleSystem*>>& systems) {
               // A nil list counts as no effects and gives 0 seconds. That differs from -1, which
               // LuaHelper returns for a looping effect.
               return systems ? LuaHelper::ParticleSystemLength(*systems) : 0.0f;
             })
      .Function("GetAllParticleSystem",
                [](GoH go, std::optional<bool> includeInactive) {
                  // Inactive objects are left out unless the script passes true, as in
                  // GetChildByName and ClearrailRender.
                  return LuaHelper::GetAllParticleSystem(go.Get(), includeInactive.value_or(false));
                })
      .Function("SetParticleColor",
                [](Handle<ParticleSystem> ps, engine::Color c) {
                  // Writes to the particle system directly without going through LuaHelper, so the
                  // check for a vanished object has to be made here.
                  if (ps) ps->Main().startColor = c;
                })
      .Function("SpeedAnimation",
                [](Handle<engine::LegacyAnimation> a, float speed) { LuaHelper::SpeedAnimation(a.Get(), speed); })
      .Function("SetRigelColor", [](GoH go, engine::Color c) { LuaHelper::SetRigelColor(go.Get(), c); })
      .Function("DORigelColor",
                [](GoH go, engine::Color c, float duration, const std::optional<std::string>& ease, const Fn& done) {
                  // The easing name is resolved before DORigelColor runs, so an unknown name
                  // throws even when the object is null and the call would otherwise do nothing.
                  LuaHelper::DORigelColor(go.Get(), c, duration, EaseOf(ease, "DORigelColor"), done);
                })
      .Function("ClearrailRender",
                [](GoH go, std::optional<bool> includeInactive) {
                  LuaHelper::ClearrailRender(go.Get(), includeInactive.value_or(false));
                })
      .Function("GetGenericBindings",
                [](Handle<engine::PlayableDirector> d) { return LuaHelper::GetGenericBindings(d.Get()); })
      .Function("Warmup",
                [](Handle<engine::assets::ShaderVariantCollection> svc) { LuaHelper::Warmup(svc.Get()); })
      .Function("SetRigidBodyConstraints",
                [](const std::optional<std::vector<int>>& flags, engine::Rigidbody& body) {
                  // Nil flags become an empty list, and the call is still made: the body gets a
                  // request with no flags, not a skipped one.
                  LuaHelper::SetRigidBodyConstraints(flags.value_or(std::vector<int>{}), body);
                })
      .Function("AddVideoLoopPointReached",
                [](Handle<engine::VideoPlayer> p, const Fn& f) { LuaHelper::AddVideoLoopPointReached(p.Get(), f); })
      .Function("AddMediaPlayerEndEvent",
                [](Handle<engine::MediaPlayer> p, const Fn& f) { LuaHelper::AddMediaPlayerEndEvent(p.Get(), f); })
      .Function("RigelCompleteAddEvent",
                [](engine::SkeletonAnimationState* state, const Fn& f) { LuaHelper::RigelCompleteAddEvent(state, f); })
      .Function("Raycast", [](Vector3 screen) { return LuaHelper::Raycast(screen, nullptr); })
      .Function("Raycast", [](Vector3 screen, Camera* camera) { return LuaHelper::Raycast(screen, camera); })
      .Function("RaycastAll", [](Vector3 screen) { return LuaHelper::RaycastAll(screen, nullptr); })
      .Function("RaycastAll", [](Vector3 screen, Camera* camera) { return LuaHelper::RaycastAll(screen, camera); })
      .Function("Raycast2D", [](Camera& camera) { return LuaHelper::Raycast2D(camera); });
}

void RegisterRendering(bridge::StaticClassBuilder& h) {
  using engine::Material;
  using engine::Rect;
  using engine::Texture;
  // Scripts give the value first and the property name last in the three MaterialSet functions,
  // while the engine's SetInt and SetFloat take the name first. The lambdas swap the order, so
  // keep that in mind when adding another setter.
  h.Function("MaterialSetTexture",
             [](Material& m, const std::shared_ptr<Texture>& texture, const std::string& name) {
               LuaHelper::MaterialSetTexture(m, texture, name);
             })
      .Function("MaterialSetInt", [](Material& m, int value, const std::string& name) { m.SetInt(name, value); })
      .Function("MaterialSetFloat", [](Material& m, float value, const std::string& name) { m.SetFloat(name, value); })
      .Function("CreateRenderTexture",
                [](int width, int height, Handle<engine::Component> rawImage, Camera& camera) {
                  // The target is created first, since a bad size is an error and must leave the
                  // image as it was. ShowTexture takes its own share, and the script gets the
                  // target back even when rawImage is null or not a TextureImage.
                  auto target = LuaHelper::CreateRenderTexture(width, height, camera);
                  helper_detail::ShowTexture(rawImage.Get(), target);
                  return target;
                })
      .Function("GetTexture", [](Camera& camera, const Rect& rect) { return LuaHelper::GetTexture(camera, rect); })
      // The texture argument is not read: the sprite is over a texture of its own.
      .Function("GetSprite", [](Handle<Object>, const Rect& rect) { return LuaHelper::GetSprite(rect); });
}

}  // namespace

// Entry point: it has to run before scripts can use the helper functions registered here.
void RegisterLuaHelperBindings(bridge::Binder& binder) {
  binder.Class<TextLocation, engine::Component>("CorvaneFramework.TextLocation").Field("textKey", &TextLocation::textKey);
  // The builder is one local object passed by reference, so the calls below extend the same script
  // class. RegisterScriptHooks also gets the binder, for the NumberTween class.
  bridge::StaticClassBuilder h = binder.StaticClass("CorvaneFramework.LuaHelper");
  RegisterTransforms(h);
  RegisterTree(h);
  RegisterCoordinates(h);
  RegisterScriptHooks(binder, h);
  RegisterDevice(h);
  RegisterEffects(h);
  RegisterRendering(h);
  // Adds the UI control events and the material operations over children, which live in their own
  // source file, to the same builder.
  RegisterLuaHelperControlBindings(h);
}

}  // namespace CorvaneFramework
