// A node of the scene: name, tag, layer, active flags, a transform and an ordered list of components.
//
// Ownership: a scene owns its root objects, every object owns its children and its components. Code
// outside the owner keeps Handle<SceneObject> / Handle<Component>, never raw pointers across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Engine;
class Scene;

class SceneObject : public Object {
 public:
  // A new active object in the active scene of the current Engine (or under `parent`).
  static SceneObject* Create(std::string name = "SceneObject", Transform* parent = nullptr);
  // Deep copy of `original`'s subtree and of every component's settings. The copy is placed under
  // `parent` (or made a root of the active scene) with the original's local placement; its components
  // are created (OnCreate/OnEnable) once the whole copy exists, when it is active.
  static SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr);
  // Clones of several trees made as one copy (a scene's roots): references from one tree into another
  // point at the copies. `originals` must not be empty.
  static std::vector<SceneObject*> CloneTogether(const std::vector<const SceneObject*>& originals,
                                                 Transform* parent = nullptr);
  // A new root of the dormant scene (a template): never active in the hierarchy, never found by Find.
  // Its children are made with Create(name, &root->GetTransform()).
  static SceneObject* CreateDormant(Engine& engine, std::string name);
  // Moves the root of this object's hierarchy to the scene that survives scene changes.
  static void KeepAcrossScenes(SceneObject* obj);

  // The first active object named `nameOrPath` in any loaded scene; a path ("Canvas/Panel") starts at
  // a root. Null when none.
  static SceneObject* Find(std::string_view nameOrPath);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
  // The same in the scenes of a given engine.
  static SceneObject* FindIn(Engine& engine, std::string_view nameOrPath);
  static std::vector<SceneObject*> FindAllWithTagIn(Engine& engine, std::string_view tag);

  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool IsActiveSelf() const { return activeSelf_; }
  bool IsActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  // The scene of the hierarchy's root.
  Scene* GetScene() const;
  Engine& GetEngine() const { return *engine_; }
  std::string DebugName() const override { return "'" + name_ + "'"; }

  // Components. AddComponent constructs T, attaches it and, when this object is active, runs OnCreate
  // and OnEnable before returning.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AttachComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const;  // first component that is a T (dynamic type test), or null
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  std::size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(std::size_t index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
  }

  // Calls OnMessage(method, arg) on each component of this object (none when the object is inactive).
  // Returns true when one took it; with kRequireReceiver an unhandled message is a console error.
  bool SendMessage(std::string_view method, const MessageArg& arg = {},
                   MessageMode mode = MessageMode::kRequireReceiver);
  // The same for this object and every active descendant.
  bool BroadcastMessage(std::string_view method, const MessageArg& arg = {},
                        MessageMode mode = MessageMode::kRequireReceiver);

 protected:
  void DestroyNow() override;

 private:
  friend class Transform;
  friend class Scene;
  friend class Scenes;
  friend class Component;
  friend class ComponentLifecycle;
  friend class Engine;

  SceneObject(Engine& engine, std::string name);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool tornDown_ = false;
  Scene* scene_ = nullptr;  // set on roots only
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine

#include "engine/core/component.h"
