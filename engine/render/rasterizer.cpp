#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/pixel_sampling.h"

namespace engine {
namespace {

struct ScreenVertex {
  float x, y;
  Color color;
  Vector2 uv;
};

// Twice the signed area of (a, b, p): positive when p lies left of a -> b (counter-clockwise, y up).
inline float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Pixels exactly on an edge belong to the triangle only for top and left edges, so neighbours sharing
// the edge draw each pixel once. With counter-clockwise winding and y up, a left edge runs downwards and
// a top edge runs right to left.
inline bool OwnsEdge(const ScreenVertex& a, const ScreenVertex& b) {
  return b.y < a.y || (b.y == a.y && b.x < a.x);
}

struct PixelRange {
  int x0, y0, x1, y1;  // half open
};

int ToPixel(float v, int limit) {
  // Clamped in float first: converting a value past the int range is undefined.
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, static_cast<float>(limit))));
}

class TriangleFiller {
 public:
  TriangleFiller(Texture& target, const Texture* texture, PixelRange bounds)
      : target_(target), texture_(texture), bounds_(bounds) {}

  bool Fill(ScreenVertex v0, ScreenVertex v1, ScreenVertex v2) {
    float area = Edge(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
    if (!(std::fabs(area) > 0)) return false;
    if (area < 0) {
      std::swap(v1, v2);
      area = -area;
    }
    const float minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
    const float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
    const int x0 = std::max(bounds_.x0, static_cast<int>(std::floor(std::clamp(minX, -1.0f, 1e8f))));
    const int x1 = std::min(bounds_.x1, static_cast<int>(std::ceil(std::clamp(maxX, -1.0f, 1e8f))) + 1);
    const int y0 = std::max(bounds_.y0, static_cast<int>(std::floor(std::clamp(minY, -1.0f, 1e8f))));
    const int y1 = std::min(bounds_.y1, static_cast<int>(std::ceil(std::clamp(maxY, -1.0f, 1e8f))) + 1);
    if (x0 >= x1 || y0 >= y1) return true;

    const bool own0 = OwnsEdge(v1, v2), own1 = OwnsEdge(v2, v0), own2 = OwnsEdge(v0, v1);
    const float inv = 1.0f / area;
    // Edge values step linearly along a row.
    const float d0 = -(v2.y - v1.y), d1 = -(v0.y - v2.y), d2 = -(v1.y - v0.y);
    const int width = target_.Width(), height = target_.Height();
    std::uint8_t* pixels = target_.MutablePixels().data();
    for (int py = y0; py < y1; ++py) {
      const float cy = static_cast<float>(py) + 0.5f;
      const float cx = static_cast<float>(x0) + 0.5f;
      float w0 = Edge(v1.x, v1.y, v2.x, v2.y, cx, cy);
      float w1 = Edge(v2.x, v2.y, v0.x, v0.y, cx, cy);
      float w2 = Edge(v0.x, v0.y, v1.x, v1.y, cx, cy);
      std::uint8_t* out = pixels + (static_cast<std::size_t>(height - 1 - py) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x0)) *
                                       4;
      for (int px = x0; px < x1; ++px, out += 4, w0 += d0, w1 += d1, w2 += d2) {
        const bool inside = (w0 > 0 || (w0 == 0 && own0)) && (w1 > 0 || (w1 == 0 && own1)) &&
                            (w2 > 0 || (w2 == 0 && own2));
        if (!inside) continue;
        const float b0 = w0 * inv, b1 = w1 * inv, b2 = 1 - b0 - b1;
        Color c = v0.color * b0 + v1.color * b1 + v2.color * b2;
        if (texture_) {
          const Vector2 uv = v0.uv * b0 + v1.uv * b1 + v2.uv * b2;
          c = c * pixels::Sample(*texture_, uv);
        }
        Blend(out, c);
      }
    }
    return true;
  }

 private:
  static void Blend(std::uint8_t* out, Color src) {
    const float a = std::clamp(src.a, 0.0f, 1.0f);
    if (!(a > 0)) return;
    if (a >= 1) {
      pixels::Store(out, src);
      return;
    }
    const Color dst = pixels::Load(out);
    const float keep = 1 - a;
    pixels::Store(out, {src.r * a + dst.r * keep, src.g * a + dst.g * keep, src.b * a + dst.b * keep,
                        a + dst.a * keep});
  }

  Texture& target_;
  const Texture* texture_;
  PixelRange bounds_;
};

bool Finite(const ScreenVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

ClipBox ClipBox::Intersect(const ClipBox& o) const {
  ClipBox r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
  if (!(r.xMax > r.xMin) || !(r.yMax > r.yMin)) r = {};
  return r;
}

void Rasterizer::Clear(Color color) {
  std::uint8_t px[4];
  pixels::Store(px, color);
  auto out = target_.MutablePixels();
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    out[i] = px[0];
    out[i + 1] = px[1];
    out[i + 2] = px[2];
    out[i + 3] = px[3];
  }
}

int Rasterizer::Draw(const DrawItem& item) {
  if (!item.mesh || item.mesh->Empty() || target_.IsDestroyed()) return 0;
  const Shader* shader = nullptr;
  if (item.material && shaders_) {
    shader = shaders_->Find(item.material->ShaderName());
    // Drawing something the shader would not draw is worse than drawing nothing.
    if (!shader || !shader->supported || shader->drawsNothing) return 0;
  }
  const Texture* texture = item.texture;
  if (texture && (texture->IsDestroyed() || texture->Width() == 0 || texture->Height() == 0)) texture = nullptr;

  PixelRange bounds{0, 0, target_.Width(), target_.Height()};
  if (item.clip) {
    const ClipBox& c = *item.clip;
    if (!(c.xMax > c.xMin) || !(c.yMax > c.yMin)) return 0;
    // Pixel p is inside when its centre p + 0.5 is: p from round(min) up to round(max).
    bounds = {std::max(bounds.x0, ToPixel(c.xMin, target_.Width())), std::max(bounds.y0, ToPixel(c.yMin, target_.Height())),
              std::min(bounds.x1, ToPixel(c.xMax, target_.Width())), std::min(bounds.y1, ToPixel(c.yMax, target_.Height()))};
  }
  if (bounds.x0 >= bounds.x1 || bounds.y0 >= bounds.y1) return 0;

  TriangleFiller filler(target_, texture, bounds);
  const auto vertices = item.mesh->Vertices();
  const auto indices = item.mesh->Indices();
  const auto toScreen = [&](std::uint32_t index) {
    const MeshVertex& v = vertices[index];
    const Vector2 p = item.transform.Apply(v.position.XY());
    Vector2 uv = v.uv;
    if (shader && shader->mapUv) uv = shader->mapUv(uv, *item.material);
    return ScreenVertex{p.x, p.y, v.color * item.tint, uv};
  };
  int drawn = 0;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const ScreenVertex a = toScreen(indices[i]), b = toScreen(indices[i + 1]), c = toScreen(indices[i + 2]);
    if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
    if (filler.Fill(a, b, c)) ++drawn;
  }
  return drawn;
}

int Rasterizer::Draw(std::span<const DrawItem> items) {
  int drawn = 0;
  for (const DrawItem& item : items) drawn += Draw(item);
  return drawn;
}

}  // namespace engine
