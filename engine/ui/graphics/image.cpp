/*
 * Builds the single quad of a picture and chooses the texture it samples. The setters ignore a
 * value equal to the current one and otherwise mark the graphic dirty, which leads to Populate
 * being called again. Image derives its UVs from the sprite's pixel rectangle, while TextureImage
 * uses the UV rectangle it was given; both leave the corners to AddRectQuad.
 */
#include "engine/ui/graphics/image.h"

#include <stdexcept>

#include "engine/core/finite.h"

namespace engine {

void AddRectQuad(Mesh& mesh, const Rect& r, const UvRect& uv, Color color) {
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  mesh.AddQuad({MeshVertex{{r.x, r.y, 0}, color, {u0, v0}}, MeshVertex{{r.x, r.YMax(), 0}, color, {u0, v1}},
                MeshVertex{{r.XMax(), r.YMax(), 0}, color, {u1, v1}},
                MeshVertex{{r.XMax(), r.y, 0}, color, {u1, v0}}});
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  // Compares pointers only, so edits inside the same sprite do not cause a rebuild.
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  SetDirty();
}

Vector2 Image::NaturalSize() const {
  if (!sprite_) return {};
  return {sprite_->Rect().width, sprite_->Rect().height};
}

void Image::SetNaturalSize() {
  if (!sprite_) return;
  if (LayoutRect* r = OwnRect()) r->SetSize(NaturalSize());
}

const Texture* Image::MainTexture() const {
  return sprite_ ? sprite_->GetTexture().Get() : nullptr;
}

void Image::Populate(Mesh& mesh, const Rect& rect) {
  if (sprite_ && !MainTexture()) return;  // the sprite's texture was destroyed
  UvRect uv;
  if (const Texture* t = MainTexture(); t && t->Width() > 0 && t->Height() > 0) {
    // Sprite rectangles count rows from the top; texture coordinates from the bottom.
    const PixelRect& p = sprite_->Rect();
    const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    // In a texture 100 rows high, a sprite at y 10 with height 20 gets v from 1 - 30/100 = 0.7 up
    // to 0.9.
    uv = {p.x / w, 1 - (p.y + p.height) / h, p.width / w, p.height / h};
  }
  AddRectQuad(mesh, rect, uv, GetColor());
}

void TextureImage::SetTexture(std::shared_ptr<Texture> texture) {
  if (texture == texture_) return;
  texture_ = std::move(texture);
  SetDirty();
}

void TextureImage::SetUvRect(const UvRect& uv) {
  // All four values are checked before any is stored, so a refused call leaves the old rectangle.
  // Negative sizes pass: x 1 with width -1 runs u from 1 to 0 and mirrors the picture.
  CheckFinite(uv.x, "SetUvRect", Owner().Name());
  CheckFinite(uv.y, "SetUvRect", Owner().Name());
  CheckFinite(uv.width, "SetUvRect", Owner().Name());
  CheckFinite(uv.height, "SetUvRect", Owner().Name());
  if (uv == uv_) return;
  uv_ = uv;
  SetDirty();
}

const Texture* TextureImage::MainTexture() const {
  return texture_ && !texture_->IsDestroyed() ? texture_.get() : nullptr;
}

void TextureImage::Populate(Mesh& mesh, const Rect& rect) {
  AddRectQuad(mesh, rect, uv_, GetColor());
}

}  // namespace engine
