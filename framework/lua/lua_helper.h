#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"

namespace engine {
class Camera;
class Canvas;
class LegacyAnimation;
class MediaPlayer;
class Object;
class ParticleSystem;
class PlayableDirector;
class Rigidbody;
class SkeletonAnimationState;
class Material;
class RenderTarget;
class Sprite;
class Texture;
class Transform;
struct Rect;
class TimelineTrack;
class VideoPlayer;
struct RaycastHit;
struct RaycastHit2D;
namespace assets {
class ShaderVariantCollection;
}
}  // namespace engine

namespace CorvaneFramework {

class LuaBehaviour;
class PhysicsBehaviour;
class LuaDragHandler;
class LuaPointerHandler;

// Static operations for scripts. The attach operations put the Lua-driven components on scene objects and
// find them again by display name; refused requests log a warning and return null. A null scene object
// is misuse for them and throws std::invalid_argument; components whose destruction is pending (they die
// at the end of the frame) are neither found nor reused.
//
// The other operations (transforms, tree walks, coordinates, effects, tweens, device settings) take null
// objects quietly: setters and binders do nothing, readers return kNoValue. What an operation needs and
// does not find on a live object (a layout rectangle, a main camera) is an error naming the operation.
class LuaHelper {
 public:
  LuaHelper() = delete;

  // Replaces the behaviour named scriptName: the old ones are destroyed (at the end of the frame), a new
  // one gets the functions, "OnAwake" and its per-frame registrations.
  static LuaBehaviour* AddLuaBehaviour(engine::SceneObject* go, const std::string& scriptName,
                                       const std::vector<std::string>& funcNameArr,
                                       const std::vector<bridge::LuaFunction>& funcArr);
  static LuaBehaviour* GetLuaBehaviour(engine::SceneObject* go, const std::optional<std::string>& scriptName);

  // At most one per object.
  static PhysicsBehaviour* AddPhysicsBehaviour(engine::SceneObject* go,
                                               const std::vector<std::string>& funcNameArr,
                                               const std::vector<bridge::LuaFunction>& funcArr);

  // The object's one drag handler with functions by key.
  static LuaDragHandler* AddLuaDragHandlers(engine::SceneObject* go,
                                            const std::vector<std::string>& funcNameArr,
                                            const std::vector<bridge::LuaFunction>& funcArr);
  // A named drag handler holding one function.
  static LuaDragHandler* AddLuaDragHandler(engine::SceneObject* go, const std::string& scriptName,
                                           const bridge::LuaFunction& func);
  static LuaDragHandler* GetLuaDragHandler(engine::SceneObject* go,
                                           const std::optional<std::string>& scriptName);

  static LuaPointerHandler* AddLuaPointerHandler(engine::SceneObject* go, const std::string& scriptName,
                                                 const bridge::LuaFunction& func);
  static LuaPointerHandler* GetLuaPointerHandler(engine::SceneObject* go,
                                                 const std::optional<std::string>& scriptName);

  // What readers give for a null or destroyed object, for every component.
  static constexpr float kNoValue = -9999;

  // Transforms. `obj` is a scene object, a transform or a component (its object's transform); null and
  // destroyed objects make setters do nothing and readers return kNoValue.
  static engine::Transform* TransformOf(engine::Object* obj);
  static void SetScale(engine::Object* obj, float x, float y, float z);
  static void SetPos(engine::Object* obj, float x, float y, float z);
  static void SetLocalPos(engine::Object* obj, float x, float y, float z);
  // A live object without a layout rectangle is an error naming the operation.
  static void SetRectTransformPos(engine::Object* obj, float x, float y);
  static engine::Vector3 GetScale(engine::Object* obj);
  static engine::Vector3 GetPosition(engine::Object* obj);
  static engine::Vector3 GetLocalPosition(engine::Object* obj);
  static engine::Vector2 GetAnchoredPosition(engine::Object* obj, const char* operation = "GetAnchoredPosition");

  // Scene tree.
  static std::vector<engine::SceneObject*> GetChildren(engine::SceneObject* go);
  // The object itself when it has the name, else the first in depth-first pre-order (inactive ones only
  // with includeInactive); null when none.
  static engine::SceneObject* GetChildByName(engine::SceneObject* go, const std::string& name,
                                             bool includeInactive);
  static engine::SceneObject* GetRootObject(const std::optional<std::string>& name);
  static void SetActive(engine::SceneObject* go, bool active);

  // Coordinates. Without a camera the main one is used; none is an error naming the operation.
  static engine::Vector3 WorldToScreenPoint(engine::Vector3 position, engine::Camera* camera);
  static engine::Vector3 ScreenToWorldPoint(engine::Vector3 position, engine::Camera* camera);
  // A local position under the canvas; (0, 0, z) when the canvas's scale makes it impossible.
  static engine::Vector3 WorldToCanvasPoint(engine::Canvas& canvas, engine::Vector3 position,
                                            engine::Camera* camera);
  static void SetHUDPos(engine::SceneObject* hud, engine::SceneObject* role, engine::Canvas& canvas,
                        float xOffset, float high);
  static engine::Vector2 ScreenToCanvasPoint(engine::Vector3 screen, engine::Canvas& canvas);

  // Pointer.
  static bool CheckRayOverObject();
  static float GetTouchPressure();
  static float GetTouchMaxPressure();

  // Number tweens: updateFun hears every value, endCallfun the completion. A null update function is a
  // console error and no tween (0 is returned).
  static engine::TweenId NumJumpTextSwoop(const bridge::LuaFunction& updateFun, float oldValue, float newValue,
                                          float dur, const bridge::LuaFunction& endCallfun, engine::Ease ease);

  // Materials and textures. Sizes of 0 or less are errors naming the operation.
  static void MaterialSetTexture(engine::Material& material, const std::shared_ptr<engine::Texture>& texture,
                                 const std::string& propertyName);
  // A 16-bit depth, 32-bit colour target the camera renders into from then on.
  static std::shared_ptr<engine::RenderTarget> CreateRenderTexture(int width, int height, engine::Camera& camera);
  // What the camera sees now, read back into a new texture of the rectangle's size.
  static std::shared_ptr<engine::Texture> GetTexture(engine::Camera& camera, const engine::Rect& rect);
  // A sprite over a new opaque black texture of the rectangle's size, pivot at its lower-left corner.
  static std::shared_ptr<engine::Sprite> GetSprite(const engine::Rect& rect);

  // Loads the rich-text renderer's settings from the bundles of the group ("Common" when empty or null)
  // and installs them as its global settings; settings that cannot be loaded leave the installed ones.
  static void LoadGlyphSetting(const std::optional<std::string>& groupName);
  static constexpr const char* kGlyphSettingsAsset = "GlyphSettings";

  // Effects and animation.
  // Seconds until the effects have finished, -1 for a looping one (see the definition for the rules).
  static float ParticleSystemLength(const std::vector<engine::ParticleSystem*>& systems);
  // Those of the object and below in pre-order, then the object's own once more when it has one.
  static std::vector<engine::ParticleSystem*> GetAllParticleSystem(engine::SceneObject* go, bool includeInactive);
  static void SpeedAnimation(engine::LegacyAnimation* animation, float speed);
  // A missing skeleton graphic is a console message and nothing else.
  static void SetRigelColor(engine::SceneObject* go, engine::Color color);
  static void DORigelColor(engine::SceneObject* go, engine::Color color, float duration, engine::Ease ease,
                           const bridge::LuaFunction& callBack);
  static void ClearrailRender(engine::SceneObject* go, bool includeInactive);
  static std::vector<std::shared_ptr<engine::TimelineTrack>> GetGenericBindings(engine::PlayableDirector* director);
  static void Warmup(engine::assets::ShaderVariantCollection* collection);
  static void SetRigidBodyConstraints(const std::vector<int>& flags, engine::Rigidbody& body);

  // Media and skeleton events: each call adds one more listener; null arguments bind nothing.
  static void AddVideoLoopPointReached(engine::VideoPlayer* player, const bridge::LuaFunction& func);
  static void AddMediaPlayerEndEvent(engine::MediaPlayer* player, const bridge::LuaFunction& func);
  static void RigelCompleteAddEvent(engine::SkeletonAnimationState* state, const bridge::LuaFunction& func);

  // Physics picking through a screen point; without a camera the main one.
  static engine::RaycastHit Raycast(engine::Vector3 screen, engine::Camera* camera);
  static std::vector<engine::RaycastHit> RaycastAll(engine::Vector3 screen, engine::Camera* camera);
  static engine::RaycastHit2D Raycast2D(engine::Camera& guiCamera);

  // Device and strings.
  static void SetAutoRotationLandscape();
  static void SetAutoRotationPortrait();
  // A non-absolute address is std::invalid_argument.
  static void OpenUrl(const std::string& url);
  static std::string StringRelaceAll(const std::string& origin, const std::string& replace,
                                     const std::string& target);

  // Script hooks: the localisation hook every TextLocation calls, and the audio hook kept for scripts.
  static bridge::LuaFunction autoTextLocationAction;
  static bridge::LuaFunction autoAudioAction;
};

}  // namespace CorvaneFramework
