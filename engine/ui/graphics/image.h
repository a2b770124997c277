// Graphics that draw pictures: a sprite stretched over the rectangle, a texture through a UV rectangle,
// and the empty graphic that draws nothing but is still found by the hit test (an invisible touch area).
#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphics/graphic.h"

namespace engine {

// A sprite over the whole rectangle ("simple" mode). Its quad's corners are bottom-left, top-left,
// top-right, bottom-right, in that order; without a sprite it is a plain quad of its colour.
class Image : public Graphic {
 public:
  Image() = default;
  Image(const Image&) = default;

  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  // The sprite's size in pixels; zero without a sprite.
  Vector2 NaturalSize() const;
  // Sizes the rectangle to the natural size (nothing without a sprite).
  void SetNaturalSize();

  const Texture* MainTexture() const override;

 protected:
  void Populate(Mesh& mesh, const Rect& rect) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Image>(); }

 private:
  std::shared_ptr<Sprite> sprite_;
};

// UV rectangle in texture coordinates (0..1, y up from the bottom-left of the texture).
struct UvRect {
  float x = 0, y = 0, width = 1, height = 1;
  constexpr bool operator==(const UvRect&) const = default;
};

// A whole texture (or the part the UV rectangle names) over the rectangle; corners as Image's.
class TextureImage : public Graphic {
 public:
  TextureImage() = default;
  TextureImage(const TextureImage&) = default;

  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture);
  const UvRect& GetUvRect() const { return uv_; }
  // Non-finite values are refused with std::invalid_argument.
  void SetUvRect(const UvRect& uv);

  const Texture* MainTexture() const override;

 protected:
  void Populate(Mesh& mesh, const Rect& rect) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<TextureImage>(); }

 private:
  std::shared_ptr<Texture> texture_;
  UvRect uv_;
};

// Draws nothing, is hit like any pickable graphic.
class EmptyGraphic : public Graphic {
 public:
  EmptyGraphic() = default;
  EmptyGraphic(const EmptyGraphic&) = default;

 protected:
  void Populate(Mesh&, const Rect&) override {}
  std::unique_ptr<Component> Clone() const override { return CloneAs<EmptyGraphic>(); }
};

// The four corners of `rect` (BL, TL, TR, BR) with the UVs of `uv`, coloured `color`.
void AddRectQuad(Mesh& mesh, const Rect& rect, const UvRect& uv, Color color);

}  // namespace engine
