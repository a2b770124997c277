// Something drawn at a place: bounds in the object's local space (center and size), seen in world space
// through the object's transform. At the end of every frame the renderer is visible when it is enabled,
// its object active and some enabled camera on an active object sees its world bounds; a change raises
// OnBecameVisible / OnBecameInvisible on the object's VisibilityHandler components.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Renderer : public Component {
 public:
  Renderer() = default;
  // Clones carry the bounds and start unseen.
  Renderer(const Renderer& other);

  Vector3 BoundsCenter() const { return center_; }
  void SetBoundsCenter(Vector3 c) { center_ = c; }
  Vector3 BoundsSize() const { return size_; }
  void SetBoundsSize(Vector3 s) { size_ = s; }
  // World-space axis-aligned bounds of the local box.
  void WorldBounds(Vector3& min, Vector3& max) const;
  // As decided at the end of the last frame.
  bool IsVisible() const { return visible_; }

 protected:
  void OnEnable() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Renderer>(); }

 private:
  friend class VisibilitySystem;
  Vector3 center_;
  Vector3 size_{1, 1, 1};
  bool visible_ = false;
};

}  // namespace engine
