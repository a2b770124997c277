// Scenes: a registry of named scenes built by C++ functions, the active scene and scene loading.
//
// Loading replaces the active scene: the objects of the old scene that were not kept across scenes are
// destroyed (OnDisable/OnDestroy), the new scene becomes active, its builder runs (objects it creates are
// created in it), then the scene-loaded subscribers are called and the operation completes. An
// asynchronous load does this at the start of the next frame. Kept objects live in a scene of their own
// that is never unloaded.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/scene_object.h"

namespace engine {

class Engine;
class SceneObject;

// A scene is an engine object: a script holding a scene that was replaced or unregistered sees it as
// destroyed through its handle.
class Scene : public Object {
 public:
  const std::string& Name() const { return name_; }
  std::string DebugName() const override { return "scene '" + name_ + "'"; }
  // Objects of a dormant scene are never active in the hierarchy (no component lifecycle) and are not
  // found by Find: templates live there until they are cloned into a loaded scene.
  bool IsDormant() const { return dormant_; }
  bool IsLoaded() const { return loaded_; }
  std::size_t RootCount() const { return roots_.size(); }
  SceneObject* GetRoot(std::size_t index) const {
    return index < roots_.size() ? roots_[index].get() : nullptr;
  }
  std::vector<SceneObject*> RootObjects() const;
  ~Scene() override;

 private:
  friend class Scenes;
  friend class SceneObject;
  friend class Transform;
  friend class Engine;
  explicit Scene(std::string name) : name_(std::move(name)) {}
  // Takes ownership of `obj` as a root, at `index` (or at the end).
  void AdoptRoot(std::unique_ptr<SceneObject> obj, std::size_t index = static_cast<std::size_t>(-1));
  std::unique_ptr<SceneObject> ReleaseRoot(SceneObject* obj);
  std::size_t RootIndex(const SceneObject* obj) const;

  std::string name_;
  bool loaded_ = true;
  bool dormant_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;
using SceneLoadedId = std::uint64_t;

class Scenes {
 public:
  static constexpr const char* kSurvivorSceneName = "KeptAcrossScenes";

  explicit Scenes(Engine& engine);
  ~Scenes();

  void Register(std::string name, SceneBuilder builder);
  // Forgets a scene's builder (a closed bundle takes its scenes with it); the active scene stays.
  void Unregister(std::string_view name);
  bool IsRegistered(std::string_view name) const;

  Scene& Active() { return *active_; }
  Scene& Survivors() { return *survivors_; }
  // The scene that holds templates; never part of Loaded().
  Scene& Dormant() { return *dormant_; }
  // Active scene first, then the kept objects.
  std::vector<Scene*> Loaded();

  // Replaces the active scene at the start of the next frame. An unregistered name fails the operation
  // at once with a console error and leaves the current scene in place.
  AsyncOperationPtr LoadAsync(std::string_view name);
  // Replaces it now when called between frames (boot, tests). Inside a frame it cannot pull the scene
  // from under the running hooks, so it is carried out at the start of the next frame, like LoadAsync.
  // False when unregistered.
  bool Load(std::string_view name);

  SceneLoadedId SubscribeLoaded(std::function<void(Scene&)> fn);
  void UnsubscribeLoaded(SceneLoadedId id);

  void KeepAcrossScenes(SceneObject& obj);

  // Loop internals: carries out a pending asynchronous load; destroys every scene at shutdown.
  void RunPendingLoad();
  void DestroyAll();

 private:
  bool Replace(const std::string& name, const SceneBuilder& builder);
  void Clear(Scene& scene);

  Engine& engine_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  std::unique_ptr<Scene> dormant_;
  struct PendingLoad {
    std::string name;
    AsyncOperationPtr op;
  };
  std::vector<PendingLoad> pending_;
  std::vector<std::pair<SceneLoadedId, std::function<void(Scene&)>>> loaded_;
  SceneLoadedId nextLoadedId_ = 1;
};

}  // namespace engine
