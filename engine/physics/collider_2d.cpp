/*
 * The 2D counterpart of the 3D colliders: registers with the same PhysicsWorld and flattens the
 * object's transform into the XY plane whenever a shape is asked for.
 */
#include "engine/physics/collider_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  return Owner().GetComponentInParent<Rigidbody2D>();
}

void Collider2D::OnEnable() {
  PhysicsWorld::Of(GetEngine()).Add(*this);
}

void Collider2D::OnDisable() {
  PhysicsWorld::Of(GetEngine()).Remove(*this);
}

void BoxCollider2D::SetSize(Vector2 size) {
  size_ = {std::fabs(size.x), std::fabs(size.y)};
}

Shape2D BoxCollider2D::WorldShape() const {
  const Transform& t = GetTransform();
  const Vector3 scale = t.LossyScale();
  Shape2D s;
  s.kind = Shape2D::Kind::kBox;
  // The offset is transformed in 3D, with parents and rotation applied, and only then loses its Z.
  s.center = t.TransformPoint(Vector3(Offset())).XY();
  // Only the turn about Z counts; a tilt about X or Y doesn't narrow the box.
  s.angleDegrees = t.EulerAngles().z;
  s.halfExtents = {std::fabs(size_.x * scale.x) / 2, std::fabs(size_.y * scale.y) / 2};
  return s;
}

Shape2D CircleCollider2D::WorldShape() const {
  const Transform& t = GetTransform();
  const Vector3 scale = t.LossyScale();
  Shape2D s;
  s.kind = Shape2D::Kind::kCircle;
  s.center = t.TransformPoint(Vector3(Offset())).XY();
  // Z scale is ignored: radius 0.5 at scale (2, -3, 5) gives 1.5.
  s.radius = radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y));
  return s;
}

}  // namespace engine
