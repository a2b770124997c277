// Rigid bodies. Nothing is simulated: a body marks its object (and the colliders below it) as one that
// takes part in contacts. A kinematic body raises triggers but no collisions unless the other side has a
// dynamic (non-kinematic) body. The velocity is whatever the game sets; collision records report it.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// Axes a body may not move or turn along; combined by OR.
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;

  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic) { kinematic_ = kinematic; }
  Vector3 Velocity() const { return velocity_; }
  void SetVelocity(Vector3 v) { velocity_ = v; }
  float Mass() const { return mass_; }
  void SetMass(float mass) { mass_ = mass > 0 ? mass : mass_; }
  int Constraints() const { return constraints_; }
  void SetConstraints(int flags) { constraints_ = flags & kFreezeAll; }

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Rigidbody>(); }

 private:
  bool kinematic_ = false;
  int constraints_ = kConstraintsNone;
  Vector3 velocity_;
  float mass_ = 1;
};

class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D&) = default;

  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic) { kinematic_ = kinematic; }
  Vector2 Velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  float Mass() const { return mass_; }
  void SetMass(float mass) { mass_ = mass > 0 ? mass : mass_; }

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Rigidbody2D>(); }

 private:
  bool kinematic_ = false;
  Vector2 velocity_;
  float mass_ = 1;
};

}  // namespace engine
