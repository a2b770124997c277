// 3D colliders: a box (center and size in the object's local space) and a sphere (center and radius).
//
// A collider takes part in contacts while it is enabled and its object active. When it stops (disabled,
// deactivated or destroyed) the contacts it had end at once: the exits are raised right then, while the
// collider still exists, so no handler ever gets a dead collider and a pair always closes with exactly
// one exit. Receivers that still run hear it: the other side's, and this side's unless its object was
// deactivated or is being destroyed (a destroyed collider's exit comes at the end of the frame, when the
// destruction is carried out).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider&) = default;

  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger) { trigger_ = trigger; }
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 c) { center_ = c; }
  // The body of this object or the nearest parent with one (null when none).
  Rigidbody* AttachedRigidbody() const;
  virtual Shape3D WorldShape() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool trigger_ = false;
  Vector3 center_;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider&) = default;
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size);
  Shape3D WorldShape() const override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<BoxCollider>(); }

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(const SphereCollider&) = default;
  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius < 0 ? 0 : radius; }
  Shape3D WorldShape() const override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<SphereCollider>(); }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
