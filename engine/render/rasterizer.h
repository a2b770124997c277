// The software rasterizer: draws meshes into a texture (a render target, the screen image).
//
// Positions are target pixels, y up from the bottom-left corner, after the item's transform. Each
// triangle covers the pixels whose centres lie inside it (shared edges are drawn once, so two triangles
// of a quad never blend a pixel twice); its colour is the interpolated vertex colour times the item's
// tint times the texture sampled at the interpolated texture coordinate (white without a texture),
// blended source-over onto what the target holds. Triangles with a vertex that is not a finite number
// are skipped, as is everything outside the item's clip box.
#pragma once

#include <optional>
#include <span>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

// x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  static constexpr Affine2 Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

// A scissor rectangle in target pixels (y up); pixels whose centres fall inside are drawn.
struct ClipBox {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  // The overlap of two boxes (empty when they do not meet), for nested clip rectangles.
  ClipBox Intersect(const ClipBox& o) const;
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Texture* texture = nullptr;    // null: untextured (white)
  const Material* material = nullptr;  // null: plain drawing
  Color tint = Color::White();
  std::optional<ClipBox> clip;
  Affine2 transform;
};

class Rasterizer {
 public:
  // `shaders` decides what a material's shader does to drawing (hidden, unsupported, remapped texture
  // coordinates); without it materials are ignored.
  explicit Rasterizer(Texture& target, const ShaderLibrary* shaders = nullptr)
      : target_(target), shaders_(shaders) {}

  void Clear(Color color);
  // Returns the number of triangles drawn (skipped ones not counted).
  int Draw(const DrawItem& item);
  int Draw(std::span<const DrawItem> items);

 private:
  Texture& target_;
  const ShaderLibrary* shaders_;
};

}  // namespace engine
