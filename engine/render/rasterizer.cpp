#include "engine/render/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/render/image_codec.h"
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
    // Edge values, and with them every interpolated attribute, step linearly along a row.
    const float d0 = -(v2.y - v1.y), d1 = -(v0.y - v2.y), d2 = -(v1.y - v0.y);
    const Attributes a0 = Attributes::Of(v0), a1 = Attributes::Of(v1), a2 = Attributes::Of(v2);
    const Attributes step = (a0 * d0 + a1 * d1 + a2 * d2) * inv;
    const int width = target_.Width(), height = target_.Height();
    std::uint8_t* pixels = target_.MutablePixels().data();
    // Held in locals: every pixel store goes through a byte pointer, which may alias anything, so members
    // read inside the loop would be read again after each store.
    const Texels texels = texture_ ? Texels::Of(*texture_) : Texels{};
    for (int py = y0; py < y1; ++py) {
      const float cy = static_cast<float>(py) + 0.5f;
      const float cx = static_cast<float>(x0) + 0.5f;
      float w0 = Edge(v1.x, v1.y, v2.x, v2.y, cx, cy);
      float w1 = Edge(v2.x, v2.y, v0.x, v0.y, cx, cy);
      float w2 = Edge(v0.x, v0.y, v1.x, v1.y, cx, cy);
      Attributes at = (a0 * w0 + a1 * w1 + a2 * w2) * inv;
      std::uint8_t* out = pixels + (static_cast<std::size_t>(height - 1 - py) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x0)) *
                                       4;
      for (int px = x0; px < x1; ++px, out += 4, w0 += d0, w1 += d1, w2 += d2, at += step) {
        const bool inside = (w0 > 0 || (w0 == 0 && own0)) && (w1 > 0 || (w1 == 0 && own1)) &&
                            (w2 > 0 || (w2 == 0 && own2));
        if (!inside) continue;
        float r = at.r, g = at.g, b = at.b, al = at.a;
        if (texels.base) {
          float t[4];
          texels.Sample(at.u, at.v, t);
          r *= t[0], g *= t[1], b *= t[2], al *= t[3];
        }
        Blend(out, r, g, b, al);
      }
    }
    return true;
  }

 private:
  // Colour and texture coordinate, interpolated together.
  struct Attributes {
    float r, g, b, a, u, v;
    static Attributes Of(const ScreenVertex& s) { return {s.color.r, s.color.g, s.color.b, s.color.a, s.uv.x, s.uv.y}; }
    Attributes operator*(float k) const { return {r * k, g * k, b * k, a * k, u * k, v * k}; }
    Attributes operator+(const Attributes& o) const {
      return {r + o.r, g + o.g, b + o.b, a + o.a, u + o.u, v + o.v};
    }
    Attributes& operator+=(const Attributes& o) { return *this = *this + o; }
  };

  // A texture's pixels as the sampler reads them.
  struct Texels {
    const std::uint8_t* base = nullptr;
    int w = 0, h = 0;
    std::size_t stride = 0;

    static Texels Of(const Texture& t) {
      return {t.Pixels().data(), t.Width(), t.Height(), static_cast<std::size_t>(t.Width()) * 4};
    }

    std::uint32_t At(int row, int col) const {
      std::uint32_t p;
      std::memcpy(&p, base + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(col) * 4, 4);
      return p;
    }

    // Bilinear filtering as pixels::Sample does it, in 8-bit fixed-point weights on the stored rows.
    void Sample(float u, float v, float out[4]) const {
      const float fx = std::clamp(u, -1.0f, 2.0f) * static_cast<float>(w) - 0.5f;
      const float fy = (1.0f - std::clamp(v, -1.0f, 2.0f)) * static_cast<float>(h) - 0.5f;
      // fx and fy are above -3 * size here, so shifting them positive makes truncation a floor without a
      // library call.
      constexpr int kShift = 3 * kMaxImageSide;
      const int ix = static_cast<int>(fx + static_cast<float>(kShift)) - kShift;
      const int iy = static_cast<int>(fy + static_cast<float>(kShift)) - kShift;
      const int ax = std::clamp(static_cast<int>((fx - static_cast<float>(ix)) * 256.0f), 0, 256);
      const int ay = std::clamp(static_cast<int>((fy - static_cast<float>(iy)) * 256.0f), 0, 256);
      const int x0 = std::clamp(ix, 0, w - 1), x1 = std::clamp(ix + 1, 0, w - 1);
      const int r0 = std::clamp(iy, 0, h - 1), r1 = std::clamp(iy + 1, 0, h - 1);
      const std::uint32_t c = Lerp(Lerp(At(r0, x0), At(r0, x1), ax), Lerp(At(r1, x0), At(r1, x1), ax), ay);
      constexpr float k = 1.0f / 255.0f;
      out[0] = static_cast<float>(c & 0xFF) * k;
      out[1] = static_cast<float>((c >> 8) & 0xFF) * k;
      out[2] = static_cast<float>((c >> 16) & 0xFF) * k;
      out[3] = static_cast<float>(c >> 24) * k;
    }
  };

  // Blends two RGBA8 pixels held in 32 bits by weight w of 256, two channels per multiply: each channel
  // sits in 16 bits of room, which 255 * 256 never overflows.
  static std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, int w) {
    static_assert(std::endian::native == std::endian::little, "texels are read as little-endian words");
    const auto wa = static_cast<std::uint32_t>(256 - w), wb = static_cast<std::uint32_t>(w);
    // + 128 per channel rounds to nearest instead of truncating.
    const std::uint32_t rb = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ga =
        (((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb + 0x00800080u) & 0xFF00FF00u;
    return rb | ga;
  }

  // Colour channels arrive in 0..1 (NaN-free: vertex colours were checked when the item was set up).
  static std::uint32_t Byte(float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  }

  static void Blend(std::uint8_t* out, float r, float g, float b, float a) {
    if (!(a > 0)) return;
    std::uint32_t p;
    if (a >= 1) {
      p = Byte(r) | (Byte(g) << 8) | (Byte(b) << 16) | 0xFF000000u;
    } else {
      std::uint32_t d;
      std::memcpy(&d, out, 4);
      constexpr float k = 1.0f / 255.0f;
      const float keep = (1 - a) * k;
      p = Byte(r * a + static_cast<float>(d & 0xFF) * keep) | (Byte(g * a + static_cast<float>((d >> 8) & 0xFF) * keep) << 8) |
          (Byte(b * a + static_cast<float>((d >> 16) & 0xFF) * keep) << 16) |
          (Byte(a + static_cast<float>(d >> 24) * keep) << 24);
    }
    std::memcpy(out, &p, 4);
  }

  Texture& target_;
  const Texture* texture_;
  PixelRange bounds_;
};

bool Finite(const ScreenVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A colour channel or texture coordinate that is not a number would poison every pixel it reaches.
float Sane(float v) { return std::isfinite(v) ? v : 0.0f; }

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
    const Color c = v.color * item.tint;
    return ScreenVertex{p.x, p.y, {Sane(c.r), Sane(c.g), Sane(c.b), Sane(c.a)}, {Sane(uv.x), Sane(uv.y)}};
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
