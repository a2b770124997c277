// A sprite: a rectangle of a texture with a pivot, as UI images and scene renderers draw it.
//
// The sprite keeps its texture alive (textures are shared); if the texture is destroyed the sprite's
// texture handle turns null and the sprite draws nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace engine {

// A rectangle in texture pixels: x to the right, y down from the texture's top row.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// Shared from itself so that code handed a plain pointer (the script bridge) can join the ownership.
class Sprite : public Object, public std::enable_shared_from_this<Sprite> {
 public:
  // `rect` must lie within the texture; `pivot` is relative to the rectangle (0,0 one corner, 1,1 the
  // opposite one, 0.5,0.5 the centre). Throws std::invalid_argument for a null texture or a rectangle that
  // leaves it.
  Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vector2 pivot);
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, PixelRect rect, Vector2 pivot) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot);
  }
  // A sprite over the whole texture, pivot at the centre.
  static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture);

  // Null once the texture was destroyed.
  Handle<Texture> GetTexture() const { return Handle<Texture>(texture_.get()); }
  const std::shared_ptr<Texture>& SharedTexture() const { return texture_; }
  const PixelRect& Rect() const { return rect_; }
  // Relative to the rectangle.
  Vector2 Pivot() const { return pivot_; }
  // The pivot in pixels from the rectangle's corner.
  Vector2 PivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string DebugName() const override { return "sprite '" + name_ + "'"; }

 private:
  std::shared_ptr<Texture> texture_;
  PixelRect rect_;
  Vector2 pivot_;
  std::string name_;
};

}  // namespace engine
