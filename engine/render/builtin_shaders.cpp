// The shaders every game can count on; game-specific ones register beside them.
#include <algorithm>
#include <cmath>

#include "engine/render/pixel_sampling.h"
#include "engine/render/shader.h"

namespace engine {
namespace {

using pixels::CentreUv;
using pixels::Fill;
using pixels::Sample;

// Works from the destination's pixel centres, so textures of different sizes are rescaled rather
// than cropped.
void Copy(const Texture& source, Texture& destination, const Material&) {
  Fill(destination, [&](int x, int y) { return Sample(source, CentreUv(destination, x, y)); });
}

// A five-tap binomial kernel: symmetric, so a lone bright pixel spreads evenly to both sides.
constexpr float kBlurWeights[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};

// Blurs in one direction, with taps at -2 to 2 times stepUv around each pixel. The weights add up
// to 16/16, so an even area keeps its colour. A zero step reads the same point five times and
// amounts to a copy.
void BlurAlong(const Texture& source, Texture& destination, Vector2 stepUv) {
  Fill(destination, [&](int x, int y) {
    const Vector2 centre = CentreUv(destination, x, y);
    Color sum = Color::Clear();
    for (int k = -2; k <= 2; ++k) {
      sum = sum + Sample(source, centre + stepUv * static_cast<float>(k)) * kBlurWeights[k + 2];
    }
    return sum;
  });
}

// The size of one pixel in uv, such as 0.25 for a width of 4; an empty side gives 0 instead of
// dividing by zero.
Vector2 TexelSize(const Texture& t) {
  return {t.Width() > 0 ? 1.0f / static_cast<float>(t.Width()) : 0.0f,
          t.Height() > 0 ? 1.0f / static_cast<float>(t.Height()) : 0.0f};
}

// Cells count from the top-left of the sheet, row by row; 0 columns, rows or frames read as 1.
Vector2 SpriteSheetUv(Vector2 uv, const Material& m) {
  const int cols = std::max(1, m.GetInt("_Col"));
  const int rows = std::max(1, m.GetInt("_Row"));
  const int count = std::max(1, m.GetInt("_Count"));
  // The remainder keeps the sign of the frame, so with 8 frames -1 stays -1 and the next line
  // makes it 7, the last one.
  int frame = m.GetInt("_Frame") % count;
  if (frame < 0) frame += count;
  const int col = frame % cols;
  // Rows wrap when the count exceeds the cells: on a 4 by 2 sheet, frame 9 of 12 lands in column 1
  // of row 0.
  const int row = (frame / cols) % rows;
  // Rows count downwards but v grows upwards, hence the flip. On a 4 by 2 sheet, frame 6 is column
  // 2, row 1, and its centre (0.5, 0.5) maps to (0.625, 0.25).
  return {(static_cast<float>(col) + uv.x) / static_cast<float>(cols),
          (static_cast<float>(rows - 1 - row) + uv.y) / static_cast<float>(rows)};
}

std::vector<Shader> BuiltIns() {
  std::vector<Shader> list;
  list.push_back({std::string(shaders::kDefault), true, {Copy}, false, nullptr});
  list.push_back({std::string(shaders::kCopy), true, {Copy}, false, nullptr});
  list.push_back({std::string(shaders::kBlur),
                  true,
                  {[](const Texture& s, Texture& d, const Material& m) {
                    // The step is in uv, not pixels: 0.01 is one pixel on a texture 100 wide. With
                    // both x and y set, the blur runs along a diagonal.
                    const Float4 o = m.GetVector("_offsets");
                    BlurAlong(s, d, {o.x, o.y});
                  }},
                  false,
                  nullptr});
  // Here the setting counts source pixels: a size of 2 on a 200-pixel width gives a step of 0.01.
  const auto blurSize = [](const Texture& s, const Material& m) {
    const float size = m.GetFloat("_BlurSize");
    return TexelSize(s) * size;
  };
  // A vertical pass and a horizontal one together weigh a 5 by 5 area with 10 samples per pixel
  // instead of 25. The passes copy blurSize because they outlive this function.
  list.push_back({std::string(shaders::kTwoPassBlur),
                  true,
                  {[blurSize](const Texture& s, Texture& d, const Material& m) {
                     BlurAlong(s, d, {0, blurSize(s, m).y});
                   },
                   [blurSize](const Texture& s, Texture& d, const Material& m) {
                     BlurAlong(s, d, {blurSize(s, m).x, 0});
                   }},
                  false,
                  nullptr});
  list.push_back({std::string(shaders::kTint),
                  true,
                  {[](const Texture& s, Texture& d, const Material& m) {
                    const Color tint = m.GetColor("_Color");
                    Fill(d, [&](int x, int y) { return Sample(s, CentreUv(d, x, y)) * tint; });
                  }},
                  false,
                  nullptr});
  list.push_back({std::string(shaders::kTransition),
                  true,
                  {[](const Texture& s, Texture& d, const Material& m) {
                    const Texture* last = m.GetTexture("_LastTexture");
                    // Used as the mix, not as a time: 0 shows the source, 1 the last texture, and
                    // 0.25 is three quarters source. Values outside 0 to 1 are clamped.
                    const float t = std::clamp(m.GetFloat("_Duration"), 0.0f, 1.0f);
                    Fill(d, [&](int x, int y) {
                      const Vector2 uv = CentreUv(d, x, y);
                      const Color live = Sample(s, uv);
                      return last ? Color::Lerp(live, Sample(*last, uv), t) : live;
                    });
                  }},
                  false,
                  nullptr});
  list.push_back({std::string(shaders::kSpriteSheet),
                  true,
                  {[](const Texture& s, Texture& d, const Material& m) {
                    // The same mapping is also stored as the entry's last field, so a change to
                    // SpriteSheetUv reaches both uses.
                    Fill(d, [&](int x, int y) { return Sample(s, SpriteSheetUv(CentreUv(d, x, y), m)); });
                  }},
                  false,
                  SpriteSheetUv});
  list.push_back({std::string(shaders::kMaskGuide),
                  true,
                  {[](const Texture& s, Texture& d, const Material& m) {
                    // Holds two corners in uv, not a corner and a size: (0.25, 0.25, 0.75, 0.75)
                    // leaves the middle open, edges included.
                    const Float4 hole = m.GetVector("_Rect");
                    const Color dim = m.HasProperty("_Color") ? m.GetColor("_Color") : Color(0, 0, 0, 0.7f);
                    Fill(d, [&](int x, int y) {
                      const Vector2 uv = CentreUv(d, x, y);
                      const Color c = Sample(s, uv);
                      if (uv.x >= hole.x && uv.x <= hole.z && uv.y >= hole.y && uv.y <= hole.w) return c;
                      // Lays the dim colour over the source by its alpha. With the default 0.7
                      // black, a white pixel falls to 0.3, and an opaque one stays opaque since
                      // 0.3 + 0.7 is 1.
                      const float keep = 1 - dim.a;
                      return Color(c.r * keep + dim.r * dim.a, c.g * keep + dim.g * dim.a,
                                   c.b * keep + dim.b * dim.a, c.a * keep + dim.a);
                    });
                  }},
                  false,
                  nullptr});
  // Unlike the entries above it has no passes, so it holds no code that writes pixels.
  list.push_back({std::string(shaders::kParticlesHidden), true, {}, true, nullptr});
  return list;
}

}  // namespace

ShaderLibrary::ShaderLibrary() : shaders_(BuiltIns()) {}

}  // namespace engine
