/*
 * Implements hierarchy changes and world placement for a scene object. The links and the ownership
 * live in the owner SceneObject and its scene, so the methods here walk parent_ and children_
 * there, while the transform itself stores local values. World values are recomputed from the
 * parent chain on each request, and the world setters convert back to local ones. SetParent ties
 * the two together: it saves world values, moves ownership, restores placement and then notifies
 * components.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/component_lifecycle.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {

std::string Transform::DebugName() const {
  return "transform of '" + owner_->Name() + "'";
}

void Transform::DestroyNow() {
  owner_->GetEngine().GetConsole().Error("Destroy failed for '" + owner_->Name() +
                                         "': a transform goes only with its object");
}

Transform* Transform::Parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

int Transform::ChildCount() const {
  return static_cast<int>(owner_->children_.size());
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return &owner_->children_[static_cast<std::size_t>(index)]->transform_;
}

// Empty segments are skipped, so "/A//B/" means "A/B", and an empty path returns this transform.
// The first child with a matching name is taken without backtracking: if two children are named A
// and just the second holds B, "A/B" gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (auto& child : at->owner_->children_) {
      if (child->Name() == name) {
        next = &child->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

int Transform::SiblingIndex() const {
  if (SceneObject* p = owner_->parent_) {
    for (std::size_t i = 0; i < p->children_.size(); ++i) {
      if (p->children_[i].get() == owner_) return static_cast<int>(i);
    }
    return 0;
  }
  Scene* scene = owner_->scene_;
  return scene ? static_cast<int>(scene->RootIndex(owner_)) : 0;
}

void Transform::SetSiblingIndex(int index) {
  auto move = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == owner_; });
    if (it == list.end()) return;
    std::unique_ptr<SceneObject> self = std::move(*it);
    list.erase(it);
    // Clamped after the removal, so index is the final position. In a list of 4, index 9 becomes
    // 3, the end of the remaining three; a negative index becomes 0.
    std::size_t at = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
  };
  if (SceneObject* p = owner_->parent_) {
    move(p->children_);
    for (auto& c : p->components_) ComponentLifecycle::CallChildrenChanged(c.get());
  } else if (owner_->scene_) {
    move(owner_->scene_->roots_);
  }
  Touch();
}

void Transform::SetAsLastSibling() {
  // Any index past the end is clamped to the end, so a large number is enough.
  SetSiblingIndex(1 << 30);
}

Transform& Transform::Root() {
  SceneObject* o = owner_;
  while (o->parent_) o = o->parent_;
  return o->transform_;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const SceneObject* o = owner_; o; o = o->parent_) {
    if (&o->transform_ == &other) return true;
  }
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  SceneObject* newParent = parent ? parent->owner_ : nullptr;
  // Setting the same parent again changes nothing, not even the sibling order.
  if (newParent == owner_->parent_) return;
  // Without this test an object could end up owned by its own descendant, cut off from the scene.
  // IsChildOf also covers the object itself.
  if (parent && parent->IsChildOf(*this)) {
    owner_->GetEngine().GetConsole().Error("SetParent failed for '" + owner_->Name() +
                                           "': the new parent is the object itself or one of its children");
    return;
  }
  if (owner_->tornDown_ || (newParent && newParent->tornDown_)) return;
  // World values and scene depend on the parent chain, so they are read before the links change.
  Vector3 worldPos = Position();
  Quaternion worldRot = Rotation();
  Vector3 worldScale = LossyScale();
  Scene* scene = owner_->GetScene();

  SceneObject* oldParent = owner_->parent_;
  // Holds ownership between the two lists; erasing the entry without it would destroy the object.
  std::unique_ptr<SceneObject> self;
  if (oldParent) {
    auto& list = oldParent->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == owner_; });
    self = std::move(*it);
    list.erase(it);
  } else if (owner_->scene_) {
    self = owner_->scene_->ReleaseRoot(owner_);
  }
  if (!self) return;
  owner_->parent_ = newParent;
  if (newParent) {
    owner_->scene_ = nullptr;
    newParent->children_.push_back(std::move(self));
  } else {
    // A detached object stays in the scene its old root belonged to; the active scene is the
    // fallback.
    Scene& target = scene ? *scene : owner_->GetEngine().GetScenes().Active();
    target.AdoptRoot(std::move(self));
  }
  if (keepWorld) {
    // These setters convert through the parent, so parent_ must already be the new one.
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = newParent ? newParent->transform_.LossyScale() : Vector3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // World scale 6 under a parent of scale 2 gives local 3. On an axis where the parent's scale
    // is 0, the world value is stored as it is.
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  // SetPosition and SetRotation bump the version too, so one SetParent can add 3. Compare versions
  // for difference, not as a count of changes.
  Touch();
  SceneObject* me = owner_;
  Handle<SceneObject> alive(me);
  ComponentLifecycle::RefreshActivation(me);
  // The object may be gone after the activation refresh, so its components are not touched without
  // this test.
  if (!alive) return;
  for (auto& c : me->components_) ComponentLifecycle::CallParentChanged(c.get());
  Handle<SceneObject> oldAlive(oldParent);
  if (oldAlive) {
    for (auto& c : oldParent->components_) ComponentLifecycle::CallChildrenChanged(c.get());
  }
  if (newParent) {
    for (auto& c : newParent->components_) ComponentLifecycle::CallChildrenChanged(c.get());
  }
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.Normalized();
  Touch();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Quaternion Transform::Rotation() const {
  Quaternion q = localRotation_;
  // Each parent is multiplied on the left, giving root * ... * parent * local; quaternion products
  // depend on this order.
  for (const SceneObject* p = owner_->parent_; p; p = p->parent_) q = p->transform_.localRotation_ * q;
  return q;
}

Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  for (const SceneObject* p = owner_->parent_; p; p = p->parent_)
    s = Vector3::Scale(p->transform_.localScale_, s);
  return s;
}

// Each level scales, then rotates, then translates, from this transform up to the root. With
// position (10,0,0), scale 2 and no rotation, (1,0,0) becomes (12,0,0).
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = local;
  for (const SceneObject* o = owner_; o; o = o->parent_) {
    const Transform& t = o->transform_;
    p = t.localPosition_ + t.localRotation_ * Vector3::Scale(t.localScale_, p);
  }
  return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undo each level from the root down.
  std::vector<const Transform*> chain;
  for (const SceneObject* o = owner_; o; o = o->parent_) chain.push_back(&o->transform_);
  Vector3 p = world;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform& t = **it;
    // Steps are undone in reverse: 12 minus position 10 is 2, and dividing by scale 2 gives 1. An
    // axis with scale 0 cannot be inverted and yields 0.
    p = t.localRotation_.Inverse() * (p - t.localPosition_);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    p = {div(p.x, t.localScale_.x), div(p.y, t.localScale_.y), div(p.z, t.localScale_.z)};
  }
  return p;
}

Vector3 Transform::Position() const {
  // Starts at the parent, because an object's own rotation and scale do not move its origin.
  return owner_->parent_ ? owner_->parent_->transform_.TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  localPosition_ = owner_->parent_ ? owner_->parent_->transform_.InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(Quaternion q) {
  Quaternion parent = owner_->parent_ ? owner_->parent_->transform_.Rotation() : Quaternion{};
  // Solves world = parent * local for local; normalizing keeps rounding errors from building up
  // over repeated sets.
  localRotation_ = (parent.Inverse() * q).Normalized();
  Touch();
}

}  // namespace engine
