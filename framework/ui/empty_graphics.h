// Invisible hit targets: they draw nothing and still catch pointer hits over their rectangle, as
// invisible buttons or input blockers. The two differ only in the mesh path they stand for; both leave
// the mesh empty.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/layout/layout_rect.h"

namespace CorvaneFramework {

class EmptyHitGraphic : public engine::Component, public engine::PickTarget {
 public:
  // Picked while enabled on an active object, like any graphic.
  bool IsPickable() const override { return IsActiveAndEnabled(); }
};

class EmptyButton : public EmptyHitGraphic {
 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<EmptyButton>(); }
};

class Empty4Raycast : public EmptyHitGraphic {
 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<Empty4Raycast>(); }
};

}  // namespace CorvaneFramework
