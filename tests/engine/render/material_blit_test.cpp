/*
 * Draws small textures through shaders with Blit and checks the pixels, then checks how a Material
 * stores and copies its properties. Each blit test has its own ShaderLibrary, in which the
 * material's shader name is looked up; the pass argument picks one pass, or all of them in order
 * when it is -1. Blit returns false when it can't draw and then leaves the destination alone.
 */
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/render_target.h"
#include "engine/render/shader.h"

namespace {

using namespace engine;

std::shared_ptr<Texture> Filled(int w, int h, Rgba8 c) {
  auto t = Texture::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
  }
  return t;
}

TEST(RenderBlit, TwoPassBlurOfAWhitePixelStaysSymmetric) {
  ShaderLibrary shaders;
  auto source = Filled(9, 9, {0, 0, 0, 255});
  // The exact middle of a 9 x 9 image, so that mirroring with 8 - x maps the picture onto itself.
  source->SetPixel(4, 4, {255, 255, 255, 255});
  Material blur("Engine/TwoPassBlur");
  blur.SetFloat("_BlurSize", 1);
  auto vertical = RenderTarget::Create(9, 9);
  auto both = RenderTarget::Create(9, 9);
  ASSERT_TRUE(Blit(shaders, source.get(), *vertical, &blur, 0));
  // Reads what the first pass wrote. Swapping source and destination, or skipping a pass, would
  // leave the blur in one direction.
  ASSERT_TRUE(Blit(shaders, vertical.get(), *both, &blur, 1));

  // The first pass spreads along the column only.
  EXPECT_GT(vertical->GetPixel(4, 3).r, 0);
  EXPECT_EQ(vertical->GetPixel(3, 4).r, 0);
  const Rgba8 centre = both->GetPixel(4, 4);
  EXPECT_GT(centre.r, both->GetPixel(4, 3).r);
  // A diagonal neighbour lights up only when both passes have run: the first moves light to
  // another row, the second to another column.
  EXPECT_GT(both->GetPixel(5, 5).r, 0);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const Rgba8 p = both->GetPixel(x, y);
      EXPECT_EQ(p, both->GetPixel(8 - x, y)) << x << "," << y;  // mirrored left-right
      EXPECT_EQ(p, both->GetPixel(x, 8 - y)) << x << "," << y;  // and top-bottom
      // Holds only if the two passes spread by the same amounts.
      EXPECT_EQ(p, both->GetPixel(y, x)) << x << "," << y;      // and across the diagonal
      EXPECT_EQ(p.r, p.g);
    }
  }
}

TEST(RenderBlit, OneDirectionBlurFollowsOffsetsInTextureCoordinates) {
  ShaderLibrary shaders;
  auto source = Filled(8, 8, {0, 0, 0, 255});
  source->SetPixel(4, 4, {255, 255, 255, 255});
  Material blur("Engine/Blur");
  auto out = RenderTarget::Create(8, 8);
  // One pixel sideways: texture coordinates run from 0 to 1 over 8 pixels, so a step is 1/8.
  blur.SetVector("_offsets", {1.0f / 8, 0, 0, 0});
  ASSERT_TRUE(Blit(shaders, source.get(), *out, &blur));
  EXPECT_GT(out->GetPixel(3, 4).r, 0);
  // The spread is even to both sides, and the row above stays black because the vertical offset is
  // 0.
  EXPECT_EQ(out->GetPixel(3, 4), out->GetPixel(5, 4));
  EXPECT_EQ(out->GetPixel(4, 3).r, 0);
  // Offsets of zero leave the image as it was.
  blur.SetVector("_offsets", {0, 0, 0, 0});
  ASSERT_TRUE(Blit(shaders, source.get(), *out, &blur));
  EXPECT_EQ(out->Pixels(), source->Pixels());
}

TEST(RenderBlit, TintTransitionAndCopyThroughTheirMaterials) {
  ShaderLibrary shaders;
  auto source = Filled(4, 4, {200, 100, 50, 255});
  auto out = RenderTarget::Create(2, 2);

  Material tint("Engine/Tint");
  tint.SetColor("_Color", {0.5f, 1, 0, 1});
  ASSERT_TRUE(Blit(shaders, source.get(), *out, &tint));
  // Multiplied channel by channel: 200 * 0.5 = 100, 100 * 1 = 100, 50 * 0 = 0.
  EXPECT_EQ(out->GetPixel(1, 1), (Rgba8{100, 100, 0, 255}));

  auto last = Filled(2, 2, {0, 0, 250, 255});
  Material fade("Engine/Transition");
  fade.SetTexture("_LastTexture", last);
  struct Case {
    float duration;
    Rgba8 expected;
  };
  // The duration is the weight of the last texture. At 0.5, red is (200 + 0) / 2 = 100 and blue
  // (50 + 250) / 2 = 150. At 1 only the last texture shows, and at 0 only the source; -3 gives the
  // same as 0, so the weight is clamped from below.
  for (const Case& c : {Case{1, {0, 0, 250, 255}}, Case{0.5f, {100, 50, 150, 255}}, Case{0, {200, 100, 50, 255}},
                        Case{-3, {200, 100, 50, 255}}}) {
    fade.SetFloat("_Duration", c.duration);
    ASSERT_TRUE(Blit(shaders, source.get(), *out, &fade));
    EXPECT_EQ(out->GetPixel(0, 0), c.expected) << c.duration;
  }

  // A plain copy scales: a 2 x 2 checker averages to grey in one pixel.
  auto checker = Filled(2, 2, {0, 0, 0, 255});
  checker->SetPixel(0, 0, {255, 255, 255, 255});
  checker->SetPixel(1, 1, {255, 255, 255, 255});
  auto one = RenderTarget::Create(1, 1);
  // Two white and two black pixels average to 127.5, which is stored as 128. A null material asks
  // for the plain copy.
  ASSERT_TRUE(Blit(shaders, checker.get(), *one, nullptr));
  EXPECT_EQ(one->GetPixel(0, 0), (Rgba8{128, 128, 128, 255}));
  // No source: the material's main texture is read.
  Material copy("Engine/Copy");
  copy.SetTexture(Material::kMainTexture, Filled(1, 1, {7, 8, 9, 10}));
  ASSERT_TRUE(Blit(shaders, nullptr, *one, &copy));
  EXPECT_EQ(one->GetPixel(0, 0), (Rgba8{7, 8, 9, 10}));
  // With neither a source nor a material there is nothing to read, so the blit is refused.
  EXPECT_FALSE(Blit(shaders, nullptr, *one, nullptr));
}

TEST(RenderBlit, UnsupportedShadersAndMissingPassesLeaveTheDestination) {
  ShaderLibrary shaders;
  // Registered as unsupported, but with a pass that would change the first pixel. An untouched
  // destination therefore shows that the pass never ran.
  shaders.Register({"Game/Disabled", false, {[](const Texture&, Texture& d, const Material&) {
                      d.SetPixel(0, 0, {1, 1, 1, 1});
                    }}, false, nullptr});
  auto source = Filled(2, 2, {255, 0, 0, 255});
  auto out = Filled(2, 2, {0, 9, 0, 9});
  const auto before = out->Pixels();
  struct Case {
    const char* shader;
    int pass;
    bool supported;
  };
  // Being supported is not enough: the two-pass blur has passes 0 and 1, so 2 is out of range, and
  // -2 is refused although -1 stands for all passes.
  for (const Case& c : {Case{"No/Such/Shader", -1, false}, Case{"Game/Disabled", 0, false},
                        Case{"Engine/TwoPassBlur", 2, true}, Case{"Engine/Copy", -2, true}}) {
    Material m(c.shader);
    EXPECT_EQ(shaders.IsSupported(c.shader), c.supported) << c.shader;
    EXPECT_FALSE(Blit(shaders, source.get(), *out, &m, c.pass)) << c.shader;
    EXPECT_EQ(out->Pixels(), before) << c.shader;
  }
  // The hidden particle shader is supported and has no pass to draw with.
  Material hidden("UI/Particles/Hidden");
  EXPECT_TRUE(shaders.IsSupported("UI/Particles/Hidden"));
  EXPECT_EQ(shaders.PassCount("UI/Particles/Hidden"), 0);
  // Running all of zero passes counts as success, even though no pixel changes.
  EXPECT_TRUE(Blit(shaders, source.get(), *out, &hidden, -1));
  EXPECT_EQ(out->Pixels(), before);
  EXPECT_TRUE(shaders.IsSupported("Custom/MaskGuide"));
}

TEST(RenderBlit, AllPassesRunInOrderAndATextureMayBlitIntoItself) {
  ShaderLibrary shaders;
  std::vector<int> order;
  // Makes a pass that notes its number and adds 1 to red. The passes hold a reference to order, so
  // it has to outlive every blit that uses them.
  const auto pass = [&order](int n) {
    return [&order, n](const Texture& s, Texture& d, const Material&) {
      order.push_back(n);
      // Reads the source's first pixel while writing the destination's: a self-blit must read a copy.
      for (int y = 0; y < d.Height(); ++y) {
        for (int x = 0; x < d.Width(); ++x) {
          Rgba8 p = s.GetPixel(0, 0);
          p.r = static_cast<std::uint8_t>(p.r + 1);
          d.SetPixel(x, y, p);
        }
      }
    };
  };
  shaders.Register({"Game/Counting", true, {pass(0), pass(1), pass(2)}, false, nullptr});
  Material m("Game/Counting");
  auto t = Filled(3, 3, {10, 0, 0, 255});
  ASSERT_TRUE(Blit(shaders, t.get(), *t, &m, -1));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // 11 and not 13: all three passes read the original 10, none the output of the one before.
  // Reading the live texture would also show, since its first pixel changes before the last is
  // written.
  EXPECT_EQ(t->GetPixel(2, 2).r, 11);
  // Emptied so that the next check sees only the second blit, which runs pass 1 alone.
  order.clear();
  ASSERT_TRUE(Blit(shaders, t.get(), *t, &m, 1));
  EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST(RenderMaterial, PropertiesCopyWithTheMaterialAndReadDefaultsWhenUnset) {
  Material m("Engine/Tint");
  EXPECT_EQ(m.GetFloat("_Missing"), 0);
  EXPECT_EQ(m.GetColor("_Color"), Color::White());
  EXPECT_EQ(m.GetTextureScale("_MaskTex"), (Vector2{1, 1}));
  // Reading a default doesn't store it: the colour just came back white, yet the property still
  // counts as unset.
  EXPECT_FALSE(m.HasProperty("_Color"));
  auto tex = Texture::Create(1, 1);
  m.SetFloat("_Duration", 0.5f);
  m.SetInt("_Count", 4);
  m.SetVector("_offsets", {1, 2, 3, 4});
  m.SetColor("_Color", {1, 0, 0, 1});
  m.SetTexture("_MaskTex", tex);
  m.SetTextureScale("_MaskTex", {2, 3});
  m.SetTextureOffset("_MaskTex", {0.5f, -0.5f});

  Material copy(m);
  // Changes the copy alone; the original must still read 4 below.
  copy.SetInt("_Count", 9);
  EXPECT_NE(copy.Id(), m.Id());
  EXPECT_EQ(m.GetInt("_Count"), 4);
  EXPECT_EQ(copy.GetFloat("_Duration"), 0.5f);
  EXPECT_EQ(copy.GetVector("_offsets"), (Float4{1, 2, 3, 4}));
  EXPECT_EQ(copy.GetColor("_Color"), (Color{1, 0, 0, 1}));
  // The texture is shared, not duplicated: the copy returns the very same pointer.
  EXPECT_EQ(copy.GetTexture("_MaskTex"), tex.get());
  EXPECT_EQ(copy.GetTextureScale("_MaskTex"), (Vector2{2, 3}));
  EXPECT_EQ(copy.GetTextureOffset("_MaskTex"), (Vector2{0.5f, -0.5f}));
  EXPECT_TRUE(copy.HasProperty("_MaskTex"));
  // The local tex still holds its shared pointer here, so the null below comes from the texture
  // being marked as destroyed, not from its memory being gone.
  Object::DestroyImmediate(tex.get());
  EXPECT_EQ(copy.GetTexture("_MaskTex"), nullptr);
}

}  // namespace
