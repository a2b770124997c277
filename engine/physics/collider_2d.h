// 2D colliders in the XY plane: a box (offset and size, rotated with the object about Z) and a circle.
// They meet only other 2D colliders; starting and stopping behave as for the 3D colliders.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
 public:
  Collider2D() = default;
  Collider2D(const Collider2D&) = default;

  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger) { trigger_ = trigger; }
  Vector2 Offset() const { return offset_; }
  void SetOffset(Vector2 o) { offset_ = o; }
  Rigidbody2D* AttachedRigidbody() const;
  virtual Shape2D WorldShape() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool trigger_ = false;
  Vector2 offset_;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D&) = default;
  Vector2 Size() const { return size_; }
  void SetSize(Vector2 size);
  Shape2D WorldShape() const override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<BoxCollider2D>(); }

 private:
  Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() = default;
  CircleCollider2D(const CircleCollider2D&) = default;
  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius < 0 ? 0 : radius; }
  Shape2D WorldShape() const override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<CircleCollider2D>(); }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
