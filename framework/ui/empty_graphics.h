// Invisible hit targets: UI graphics with an empty mesh that still catch pointer hits over their
// rectangle, as invisible buttons or input blockers. The two differ only in the mesh path they stand for;
// both leave the mesh empty, which the engine's empty graphic already does.
#pragma once

#include "engine/ui/graphics/image.h"

namespace CorvaneFramework {

class EmptyButton : public engine::EmptyGraphic {
 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<EmptyButton>(); }
};

class Empty4Raycast : public engine::EmptyGraphic {
 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<Empty4Raycast>(); }
};

}  // namespace CorvaneFramework
