// Positions, scales and scene-tree walks for scripts, without vector objects on the Lua side.
#include <stdexcept>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/lua/lua_helper.h"

namespace CorvaneFramework {

namespace {

// Resolves whatever object a script holds to its transform and then reads or writes that, or walks
// the scene tree by child, name or root. The position and scale operations go through TransformOf,
// so a scene object, a transform or another component serves equally as the argument. When it
// finds no transform, setters do nothing and getters return kNoValue in each coordinate, which
// scripts must tell apart from a real position. Anchored positions also need a LayoutRect, and a
// missing one throws.
engine::Vector3 NoVector3() {
  return {LuaHelper::kNoValue, LuaHelper::kNoValue, LuaHelper::kNoValue};
}

engine::LayoutRect& RectOf(engine::Transform& t, const char* operation) {
  auto* rect = t.Owner().GetComponent<engine::LayoutRect>();
  if (!rect) {
    throw std::invalid_argument(std::string(operation) + " failed for '" + t.Owner().Name() +
                                "': no LayoutRect");
  }
  return *rect;
}

}  // namespace

// A null, destroyed or unrelated object gives null instead of an error, so callers have to test
// the result.
engine::Transform* LuaHelper::TransformOf(engine::Object* obj) {
  if (!obj || obj->IsDestroyed()) return nullptr;
  if (auto* go = dynamic_cast<engine::SceneObject*>(obj)) return &go->GetTransform();
  if (auto* t = dynamic_cast<engine::Transform*>(obj)) return t;
  if (auto* c = dynamic_cast<engine::Component*>(obj)) return &c->Owner().GetTransform();
  return nullptr;
}

void LuaHelper::SetScale(engine::Object* obj, float x, float y, float z) {
  if (auto* t = TransformOf(obj)) t->SetLocalScale({x, y, z});
}

void LuaHelper::SetPos(engine::Object* obj, float x, float y, float z) {
  if (auto* t = TransformOf(obj)) t->SetPosition({x, y, z});
}

void LuaHelper::SetLocalPos(engine::Object* obj, float x, float y, float z) {
  if (auto* t = TransformOf(obj)) t->SetLocalPosition({x, y, z});
}

void LuaHelper::SetRectTransformPos(engine::Object* obj, float x, float y) {
  if (auto* t = TransformOf(obj)) RectOf(*t, "SetRectTransformPos").SetAnchoredPosition({x, y});
}

engine::Vector3 LuaHelper::GetScale(engine::Object* obj) {
  auto* t = TransformOf(obj);
  return t ? t->LocalScale() : NoVector3();
}

engine::Vector3 LuaHelper::GetPosition(engine::Object* obj) {
  auto* t = TransformOf(obj);
  return t ? t->Position() : NoVector3();
}

engine::Vector3 LuaHelper::GetLocalPosition(engine::Object* obj) {
  auto* t = TransformOf(obj);
  return t ? t->LocalPosition() : NoVector3();
}

// Has two failure results: no transform gives kNoValue, while a transform without a LayoutRect
// throws an error carrying the caller's `operation`.
engine::Vector2 LuaHelper::GetAnchoredPosition(engine::Object* obj, const char* operation) {
  auto* t = TransformOf(obj);
  if (!t) return {kNoValue, kNoValue};
  return RectOf(*t, operation).AnchoredPosition();
}

// Direct children only, in child order and including inactive ones.
std::vector<engine::SceneObject*> LuaHelper::GetChildren(engine::SceneObject* go) {
  std::vector<engine::SceneObject*> out;
  if (!go) return out;
  const engine::Transform& t = go->GetTransform();
  const int n = t.ChildCount();
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(&t.GetChild(i)->Owner());
  return out;
}

namespace {

// Depth-first pre-order below `t` (t itself is checked by the caller).
engine::SceneObject* FindBelow(const engine::Transform& t, const std::string& name, bool includeInactive) {
  const int n = t.ChildCount();
  for (int i = 0; i < n; ++i) {
    engine::Transform* child = t.GetChild(i);
    engine::SceneObject& owner = child->Owner();
    if (!includeInactive && !owner.IsActiveInHierarchy()) continue;
    if (owner.Name() == name) return &owner;
    // A child's subtree is searched before its next sibling, so a match deep under the first child
    // beats the second child itself.
    if (engine::SceneObject* found = FindBelow(*child, name, includeInactive)) return found;
  }
  return nullptr;
}

}  // namespace

engine::SceneObject* LuaHelper::GetChildByName(engine::SceneObject* go, const std::string& name,
                                               bool includeInactive) {
  if (!go) return nullptr;
  // The object itself wins, whatever its active state: the walk would find it first anyway when it is
  // active, and scripts ask for "this or below".
  if (go->Name() == name) return go;
  return FindBelow(go->GetTransform(), name, includeInactive);
}

// Looks only at the roots of the active scene and returns the first match, active or not. Deeper
// objects are not found.
engine::SceneObject* LuaHelper::GetRootObject(const std::optional<std::string>& name) {
  if (!name) return nullptr;
  engine::Scene& scene = engine::Engine::Current().GetScenes().Active();
  for (std::size_t i = 0; i < scene.RootCount(); ++i) {
    engine::SceneObject* root = scene.GetRoot(i);
    if (root && !root->IsDestroyed() && root->Name() == *name) return root;
  }
  return nullptr;
}

void LuaHelper::SetActive(engine::SceneObject* go, bool active) {
  // Compares the object's own flag, not its state in the hierarchy: an object switched on under an
  // inactive parent counts as active already, and SetActive(true) leaves it alone.
  if (go && go->IsActiveSelf() != active) go->SetActive(active);
}

}  // namespace CorvaneFramework
