// A sprite drawn in the world: the sprite, the material it is drawn with (the built-in sprite shader when
// none) and a tint. Visibility is the renderer's; drawing is the scene drawer's business.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer&) = default;

  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<SpriteRenderer>(); }

 private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Material> material_;
  Color color_ = Color::White();
};

}  // namespace engine
