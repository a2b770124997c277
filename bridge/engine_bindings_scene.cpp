/*
 * Gives scripts the scene's object model: objects, scene objects, components and transforms, with
 * ways to create, find, clone and destroy them. Component calls take a class as argument;
 * ComponentClass checks it and yields a ClassInfo, whose functions then do the type test or the
 * adding. Objects that are created or searched for go back as handles, which can be empty, while
 * an owner or transform goes back as a reference. Object is registered first because the other
 * three classes name it as their base.
 */
#include <optional>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace bridge::detail {

namespace {
using engine::Component;
using engine::Handle;
using engine::Object;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// Shared check for the calls that take a class. The operation name goes into the error, so the
// script sees which call failed.
ClassInfo* ComponentClass(ClassArg type, const char* operation) {
  // A class without an isInstance test is not a component class and is refused. The info pointer
  // may be null, so it is tested first here and again while the message is built.
  if (!type.info || !type.info->isInstance) {
    throw std::invalid_argument(std::string(operation) + " failed for '" +
                                (type.info ? type.info->name : std::string("?")) +
                                "': not a component class");
  }
  return type.info;
}

Handle<Object> AddComponent(SceneObject& obj, ClassArg type) {
  ClassInfo* cls = ComponentClass(type, "AddComponent");
  // A class can pass the check above and still have no addComponent function. Such components can
  // be looked up by scripts but not added.
  if (!cls->addComponent) {
    throw std::invalid_argument("AddComponent failed for '" + cls->name +
                                "': scripts cannot add this component");
  }
  return Handle<Object>(cls->addComponent(obj));
}

// Collects matches in the object's own component order; the list is empty when nothing matches.
std::vector<Handle<Object>> GetComponents(const SceneObject& obj, ClassArg type) {
  ClassInfo* cls = ComponentClass(type, "GetComponents");
  std::vector<Handle<Object>> out;
  for (std::size_t i = 0; i < obj.ComponentCount(); ++i) {
    Component* c = obj.ComponentAt(i);
    // A slot can be null or hold a component that is already destroyed, and both are skipped
    // before the type test.
    if (c && !c->IsDestroyed() && cls->isInstance(c)) out.emplace_back(c);
  }
  return out;
}

// The same walk as GetComponents, but it stops at the first match, so with several of one type the
// lowest index wins.
Handle<Object> GetComponent(const SceneObject& obj, ClassArg type) {
  ClassInfo* cls = ComponentClass(type, "GetComponent");
  for (std::size_t i = 0; i < obj.ComponentCount(); ++i) {
    Component* c = obj.ComponentAt(i);
    if (c && !c->IsDestroyed() && cls->isInstance(c)) return Handle<Object>(c);
  }
  // No match is not an error: the script gets an empty handle, for which Object.IsNull returns
  // true.
  return {};
}
}  // namespace

void RegisterEngineSceneBindings(Binder& binder) {
  // Destroy without a delay passes 0. IsNull takes a handle rather than a reference so that it can
  // be asked about an object that is gone. The name here is read-only and comes from DebugName;
  // SceneObject binds its own, writable one.
  binder.Class<Object>("Engine.Object")
      .Function("Destroy", [](Handle<Object> obj,
                              std::optional<float> delay) { Object::Destroy(obj.Get(), delay.value_or(0)); })
      .Function("Clone",
                [](SceneObject& original, Transform* parent) {
                  return Handle<SceneObject>(SceneObject::Clone(original, parent));
                })
      .Function("KeepAcrossScenes", [](SceneObject& obj) { SceneObject::KeepAcrossScenes(&obj); })
      .Function("IsNull", [](Handle<Object> obj) { return !obj; })
      .Property("name", [](const Object& o) { return o.DebugName(); });

  // isActive is the object's own flag and has no setter, so scripts change it through SetActive;
  // isActiveInTree is the separate state within the hierarchy.
  binder.Class<SceneObject, Object>("Engine.SceneObject")
      .Factory([]() { return Handle<SceneObject>(SceneObject::Create()); })
      .Factory([](std::string name) { return Handle<SceneObject>(SceneObject::Create(std::move(name))); })
      .Function("Find", [](std::string_view name) { return Handle<SceneObject>(SceneObject::Find(name)); })
      .Function("FindWithTag",
                [](std::string_view tag) { return Handle<SceneObject>(SceneObject::FindWithTag(tag)); })
      .Property("name", &SceneObject::Name, &SceneObject::SetName)
      .Property("tag", &SceneObject::Tag, &SceneObject::SetTag)
      .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
      .Property("isActive", &SceneObject::IsActiveSelf)
      .Property("isActiveInTree", &SceneObject::IsActiveInHierarchy)
      .Property("transform", [](SceneObject& o) -> Transform& { return o.GetTransform(); })
      .Method("SetActive", &SceneObject::SetActive)
      .Method("CompareTag", &SceneObject::CompareTag)
      .Method("AddComponent", &AddComponent)
      .Method("GetComponent", &GetComponent)
      .Method("GetComponents", &GetComponents);

  // GetComponent on a component searches the object that owns it, so a script can reach a sibling
  // component directly.
  binder.Class<Component, Object>("Engine.Component")
      .Property("sceneObject", [](Component& c) -> SceneObject& { return c.Owner(); })
      .Property("transform", [](Component& c) -> Transform& { return c.GetTransform(); })
      .Property("enabled", &Component::IsEnabled, &Component::SetEnabled)
      .Property("isActiveAndEnabled", &Component::IsActiveAndEnabled)
      .Method("GetComponent", [](Component& c, ClassArg type) { return GetComponent(c.Owner(), type); });

  // Assigning parent and calling SetParent with one argument both pass true for keepWorld; only
  // the two-argument form lets a script choose. rotation and localRotation are exchanged as Euler
  // angles.
  binder.Class<Transform, Object>("Engine.Transform")
      .Property("sceneObject", [](Transform& t) -> SceneObject& { return t.Owner(); })
      .Property("parent", &Transform::Parent,
                [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
      .Property("childCount", &Transform::ChildCount)
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("localRotation", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("rotation", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("siblingIndex", &Transform::SiblingIndex, &Transform::SetSiblingIndex)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
      .Method("SetParent",
              [](Transform& t, Transform* parent, bool keepWorld) { t.SetParent(parent, keepWorld); })
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint);
}

}  // namespace bridge::detail
