// Reading and writing texture pixels as floating-point colours, for shader passes and the rasterizer.
// Texture coordinates are y up: (0, 0) is the bottom-left corner of the texture, (1, 1) the top-right,
// while rows are stored top row first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine::pixels {

inline Color Load(const std::uint8_t* p) {
  constexpr float k = 1.0f / 255.0f;
  return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

inline std::uint8_t ToByte(float v) {
  // NaN lands on 0 rather than on whatever the conversion makes of it.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

inline void Store(std::uint8_t* p, Color c) {
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// The texel at column x, row y counted from the bottom, clamped to the edge.
inline Color Texel(const Texture& t, int x, int yFromBottom) {
  x = std::clamp(x, 0, t.Width() - 1);
  const int row = std::clamp(t.Height() - 1 - yFromBottom, 0, t.Height() - 1);
  return Load(t.Pixels().data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(t.Width()) +
                                   static_cast<std::size_t>(x)) *
                                      4);
}

// Bilinear filtering with clamped edges; texel centres sit at (i + 0.5) / size, so a texture drawn at
// its own size reads back exactly. An empty texture samples as transparent black.
inline Color Sample(const Texture& t, Vector2 uv) {
  if (t.Width() == 0 || t.Height() == 0) return Color::Clear();
  if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return Color::Clear();
  const float fx = std::clamp(uv.x, -1.0f, 2.0f) * static_cast<float>(t.Width()) - 0.5f;
  const float fy = std::clamp(uv.y, -1.0f, 2.0f) * static_cast<float>(t.Height()) - 0.5f;
  const float x0f = std::floor(fx), y0f = std::floor(fy);
  const float ax = fx - x0f, ay = fy - y0f;
  const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  const Color c00 = Texel(t, x0, y0), c10 = Texel(t, x0 + 1, y0);
  const Color c01 = Texel(t, x0, y0 + 1), c11 = Texel(t, x0 + 1, y0 + 1);
  const Color bottom = c00 * (1 - ax) + c10 * ax;
  const Color top = c01 * (1 - ax) + c11 * ax;
  return bottom * (1 - ay) + top * ay;
}

// The texture coordinate of the centre of destination pixel (x, row-from-bottom y).
inline Vector2 CentreUv(const Texture& t, int x, int yFromBottom) {
  return {(static_cast<float>(x) + 0.5f) / static_cast<float>(t.Width()),
          (static_cast<float>(yFromBottom) + 0.5f) / static_cast<float>(t.Height())};
}

// Runs f(x, yFromBottom) -> Color for every destination pixel and stores the result.
template <class F>
void Fill(Texture& destination, F&& f) {
  std::uint8_t* out = destination.MutablePixels().data();
  const int w = destination.Width(), h = destination.Height();
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;
    for (int x = 0; x < w; ++x, out += 4) Store(out, f(x, y));
  }
}

}  // namespace engine::pixels
