// Placement of a scene object in its hierarchy. Every scene object has exactly one, built in.
//
// Local values are stored; world values are composed on request from the parents (world rotation =
// parent rotation * local rotation; world scale is the product of scales, so a rotated parent with a
// non-uniform scale is approximated, as usual for such hierarchies). Rotations are quaternions, with
// Euler-angle accessors in degrees.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;

class Transform : public Object {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Owner() const { return *owner_; }
  std::string DebugName() const override;

  // Hierarchy. Children are kept in order; SetParent appends to the new parent's children. A null parent
  // makes the object a root of the scene it is in. keepWorld keeps world position, rotation and scale.
  Transform* Parent() const;
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const;
  Transform* GetChild(int index) const;  // null when out of range
  // "Viewport/Content": names of descendants separated by '/', inactive ones included. Null if missing.
  Transform* Find(std::string_view path) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform& Root();
  bool IsChildOf(const Transform& other) const;  // true for itself too

  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::FromEuler(degrees)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  Vector3 Position() const;
  void SetPosition(Vector3 p);
  Quaternion Rotation() const;
  void SetRotation(Quaternion q);
  Vector3 EulerAngles() const { return Rotation().ToEuler(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::FromEuler(degrees)); }
  Vector3 LossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

  // Bumped on every change of this transform's placement or parent; layout passes compare it cheaply.
  std::uint64_t Version() const { return version_; }

 protected:
  // A transform lives and dies with its object; destroying it alone is refused with a console error.
  void DestroyNow() override;

 private:
  friend class SceneObject;
  void Touch() { ++version_; }
  SceneObject* owner_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;
};

}  // namespace engine
