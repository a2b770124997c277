/*
 * Registers 3D colliders with the engine's PhysicsWorld while they are enabled and gives their
 * shapes in world space. Shapes are computed from the transform on each call, so nothing is cached
 * that a move could make stale.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Rigidbody* Collider::AttachedRigidbody() const {
  return Owner().GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
  PhysicsWorld::Of(GetEngine()).Add(*this);
}

void Collider::OnDisable() {
  PhysicsWorld::Of(GetEngine()).Remove(*this);
}

void BoxCollider::SetSize(Vector3 size) {
  size_ = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
}

Shape3D BoxCollider::WorldShape() const {
  const Transform& t = GetTransform();
  const Vector3 scale = t.LossyScale();
  Shape3D s;
  s.kind = Shape3D::Kind::kBox;
  s.center = t.TransformPoint(Center());
  s.rotation = t.Rotation();
  // The scale may be negative, hence the absolute value: size 2 at scale -3 gives a half extent of
  // 3.
  s.halfExtents = {std::fabs(size_.x * scale.x) / 2, std::fabs(size_.y * scale.y) / 2,
                   std::fabs(size_.z * scale.z) / 2};
  return s;
}

Shape3D SphereCollider::WorldShape() const {
  const Transform& t = GetTransform();
  const Vector3 scale = t.LossyScale();
  Shape3D s;
  s.kind = Shape3D::Kind::kSphere;
  s.center = t.TransformPoint(Center());
  // A sphere can't stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) gives 1.5.
  s.radius = radius_ * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  return s;
}

}  // namespace engine
