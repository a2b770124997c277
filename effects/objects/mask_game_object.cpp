/*
 * Covers a target rectangle with a child object that takes over the target's anchors, rotation,
 * scale and size, and shifts its position by the target's pivot offset. Both ShowMask forms go
 * through Place, which gets the child from MaskRect; MaskRect makes whichever part of it is
 * missing.
 */
#include "effects/objects/mask_game_object.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/render/shader.h"

MaskGameObject::MaskGameObject() : material(engine::Material::Create(std::string(engine::shaders::kMaskGuide))) {}

engine::LayoutRect* MaskGameObject::MaskRect() {
  engine::SceneObject* child = maskChild.Get();
  if (!child) {
    child = engine::SceneObject::Create("[Mask]", &Owner().GetTransform());
    maskChild = engine::Handle<engine::SceneObject>(child);
  }
  // maskChild is public, so a child set from outside may lack either component; each is looked up
  // before it is added.
  engine::LayoutRect* rect = child->GetComponent<engine::LayoutRect>();
  if (!rect) rect = child->AddComponent<engine::LayoutRect>();
  // The guide only shows where to press: presses go through to what lies under it.
  rect->SetPickable(false);
  engine::Image* image = child->GetComponent<engine::Image>();
  if (!image) image = child->AddComponent<engine::Image>();
  image->SetMaterial(material);
  image->SetPickable(false);
  return rect;
}

engine::Image* MaskGameObject::MaskImage() const {
  engine::SceneObject* child = maskChild.Get();
  return child ? child->GetComponent<engine::Image>() : nullptr;
}

void MaskGameObject::ShowMask(engine::LayoutRect* target) {
  Place(target);
}

void MaskGameObject::ShowMask(engine::Image* image) {
  // Place also returns false for the target covered last, so a sprite changed on that same image
  // is not taken over by calling this again.
  if (!image || !Place(image->OwnRect())) return;
  if (engine::Image* own = MaskImage()) own->SetSprite(image->GetSprite());
}

bool MaskGameObject::Place(engine::LayoutRect* target) {
  // A null target leaves lastTarget_ as it was, so the earlier target still counts as covered
  // afterwards.
  if (!target || target == lastTarget_.Get()) return false;
  lastTarget_ = engine::Handle<engine::LayoutRect>(target);
  engine::LayoutRect* mask = MaskRect();
  engine::Transform& from = target->Owner().GetTransform();
  engine::Transform& to = mask->Owner().GetTransform();
  mask->SetAnchors(target->AnchorLow(), target->AnchorHigh());
  to.SetRotation(from.Rotation());
  to.SetLocalScale(from.LocalScale());
  const engine::Vector2 size = target->Size();
  mask->SetSize(size);
  mask->SetPivot({0.5f, 0.5f});
  // Centre on centre: the target's position sits at its pivot, the mask's at its middle.
  const float dx = (target->Pivot().x - 0.5f) * size.x;
  const float dy = (target->Pivot().y - 0.5f) * size.y;
  const engine::Vector3 p = from.LocalPosition();
  // A target of size 200 by 100 with pivot (0, 1) gives dx = -100 and dy = 50, so a position of
  // (10, 20) becomes (110, -30) for the mask.
  to.SetLocalPosition({p.x - dx, p.y - dy, p.z});
  GetEngine().GetConsole().Log(fmt::format("偏移  {} {}", dx, dy));
  return true;
}
