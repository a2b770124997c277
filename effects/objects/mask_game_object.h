// The tutorial guide mask: a child laid over a target rectangle (same anchors, rotation, scale and size,
// centred on it) whose image draws through the mask material, which dims around it. Neither the child
// nor its image takes pointer hits, so the target under it stays clickable.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/layout_rect.h"

class MaskGameObject : public engine::Component {
 public:
  MaskGameObject();
  MaskGameObject(const MaskGameObject&) = default;

  // Lays the mask over `target`; the same target again, or none, changes nothing.
  void ShowMask(engine::LayoutRect* target);
  // As over the image's rectangle, and the mask shows the image's sprite.
  void ShowMask(engine::Image* image);

  // The mask's own image (made with the child on first use); null before.
  engine::Image* MaskImage() const;

  std::shared_ptr<engine::Material> material;
  engine::Handle<engine::SceneObject> maskChild;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<MaskGameObject>(); }

 private:
  engine::LayoutRect* MaskRect();
  bool Place(engine::LayoutRect* target);
  engine::Handle<engine::LayoutRect> lastTarget_;
};
