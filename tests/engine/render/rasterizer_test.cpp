/*
 * Draws small meshes into tiny targets on the CPU and compares single pixels, so that coverage,
 * blending, colour, clipping and sprite-sheet cells are each pinned to exact bytes. The helpers
 * build a mesh and wrap it in a draw item, the rasterizer draws that item into its target, and the
 * result is read with y counted from the bottom while textures store the top row first. The last
 * two tests cover copying pixels between textures and the pool that recycles targets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/render/image_codec.h"
#include "engine/render/rasterizer.h"
#include "engine/render/read_back.h"
#include "engine/render/render_target.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace engine;

// A quad from (x0, y0) to (x1, y1) in target pixels, corners BL, TL, TR, BR, full texture.
Mesh Quad(float x0, float y0, float x1, float y1, Color color = Color::White()) {
  Mesh m;
  m.AddQuad({MeshVertex{{x0, y0, 0}, color, {0, 0}}, MeshVertex{{x0, y1, 0}, color, {0, 1}},
             MeshVertex{{x1, y1, 0}, color, {1, 1}}, MeshVertex{{x1, y0, 0}, color, {1, 0}}});
  return m;
}

// Every vertex made here has the texture coordinate (0, 0), so it suits tests that look at
// coverage and not at texturing.
MeshVertex V(float x, float y) { return {{x, y, 0}, Color::White(), {0, 0}}; }

// The item stores only the mesh's address, so the mesh must outlive the draw. That is why the
// tests keep each mesh in a local variable.
DrawItem Item(const Mesh* mesh, const Texture* texture = nullptr) {
  DrawItem item;
  item.mesh = mesh;
  item.texture = texture;
  return item;
}

// Pixel at column x, row y counted from the bottom (the rasterizer's y-up space).
Rgba8 At(const Texture& t, int x, int y) { return t.GetPixel(x, t.Height() - 1 - y); }

TEST(RenderRasterizer, RedQuadOnWhiteLandsOnTheExpectedPixelsAndSavesAsPng) {
  auto target = RenderTarget::Create(64, 48);
  Rasterizer r(*target);
  r.Clear(Color::White());
  const Mesh quad = Quad(10, 8, 30, 20, {1, 0, 0, 1});
  // Draw returns how many triangles it drew, and a quad is two.
  EXPECT_EQ(r.Draw(Item(&quad)), 2);

  corvane_test::TempDir dir;
  // The pixels are checked after a trip through PNG and a real file, so a row flip or channel swap
  // in the encoder or decoder would fail the test as well.
  const auto png = target->EncodeToPng();
  const auto path = dir / "red_quad.png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first iterator keep the compiler from reading this line as a
  // function declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = Texture::Decode(bytes);
  // A wrong size stops the test here, before the pixel lookups below could go out of range.
  ASSERT_EQ(decoded->Width(), 64);
  ASSERT_EQ(decoded->Height(), 48);

  const Rgba8 red{255, 0, 0, 255}, white{255, 255, 255, 255};
  struct Case {
    int x, y;
    Rgba8 expected;
  };
  // Each edge is probed from both sides. A pixel counts by its centre: column 29 has its centre at
  // 29.5, inside the right edge at 30, while column 30 has it at 30.5, outside.
  for (const Case& c : {Case{10, 8, red}, Case{29, 19, red}, Case{20, 14, red}, Case{9, 8, white},
                        Case{30, 19, white}, Case{29, 20, white}, Case{10, 7, white}, Case{0, 0, white},
                        Case{63, 47, white}}) {
    EXPECT_EQ(At(*decoded, c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

TEST(RenderRasterizer, BlendsSourceOverOnceEvenAlongTheSharedDiagonal) {
  auto target = RenderTarget::Create(16, 16);
  Rasterizer r(*target);
  r.Clear(Color::White());
  // Half-transparent blue over white leaves red and green at 255 * 0.5 = 127.5, stored as 128. A
  // pixel drawn by both triangles would be halved again to about 64, and one drawn by neither
  // would stay 255.
  const Mesh quad = Quad(0, 0, 16, 16, {0, 0, 1, 0.5f});
  r.Draw(Item(&quad));
  // Every pixel, the diagonal included, got exactly one half-blue layer.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(*target, x, y), (Rgba8{128, 128, 255, 255})) << x << "," << y;
  }
  // Triangles wound either way draw alike.
  Mesh flipped;
  for (int i = 0; i < 3; ++i) flipped.AddVertex(V(i == 1 ? 16.0f : 0.0f, i == 2 ? 16.0f : 0.0f));
  flipped.AddTriangle(0, 2, 1);
  r.Clear(Color::Clear());
  EXPECT_EQ(r.Draw(Item(&flipped)), 1);
  EXPECT_EQ(At(*target, 2, 2).a, 255);
}

TEST(RenderRasterizer, MultipliesVertexColourByTextureAndTint) {
  auto texture = Texture::Create(2, 1);
  texture->SetPixel(0, 0, {255, 255, 255, 255});
  texture->SetPixel(1, 0, {0, 255, 0, 255});
  auto target = RenderTarget::Create(2, 1);
  Rasterizer r(*target);
  // The three colours multiply per channel. Vertex (1, 0.5, 1) times tint (0.5, 1, 1) gives (0.5,
  // 0.5, 1), so the white texel yields 128, 128, 255 and the green one 0, 128, 0. Pixel centres
  // fall at u = 0.25 and 0.75, the middle of each texel, so the neighbours do not mix.
  const Mesh quad = Quad(0, 0, 2, 1, {1, 0.5f, 1, 1});
  DrawItem item = Item(&quad, texture.get());
  item.tint = {0.5f, 1, 1, 1};
  r.Draw(item);
  EXPECT_EQ(At(*target, 0, 0), (Rgba8{128, 128, 255, 255}));
  EXPECT_EQ(At(*target, 1, 0), (Rgba8{0, 128, 0, 255}));
}

TEST(RenderRasterizer, ClipsToTheScissorAndSkipsBrokenOrHiddenDrawing) {
  auto target = RenderTarget::Create(20, 20);
  Rasterizer r(*target);
  // Opaque black on a transparent target: only alpha tells a drawn pixel from an untouched one.
  const Mesh quad = Quad(0, 0, 20, 20, {0, 0, 0, 1});
  DrawItem clipped = Item(&quad);
  // The boxes hold edges, not sizes. Columns 5 to 10 cut by 0 to 8 leave 5 to 8, and rows 5 to 15
  // lie wholly within 0 to 20.
  clipped.clip = ClipBox{5, 5, 10, 15}.Intersect({0, 0, 8, 20});
  r.Draw(clipped);
  int covered = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 8 && y >= 5 && y < 15;
      EXPECT_EQ(At(*target, x, y).a, inside ? 255 : 0) << x << "," << y;
      covered += At(*target, x, y).a ? 1 : 0;
    }
  }
  EXPECT_EQ(covered, 3 * 10);

  r.Clear(Color::Clear());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Mesh broken = Quad(0, 0, 10, 10);
  // Vertex 1 belongs only to the first triangle (0, 1, 2), so one bad corner costs one triangle
  // and not the whole mesh.
  broken.SetVertex(1, V(nan, 5));
  broken.AddQuad({V(12, 12), V(12, 18), V(18, 18), V(18, 12)});
  broken.AddQuad({V(0, 0), V(-inf, 0), V(1e6f, 1e6f), V(5, -1e6f)});
  // The quad with the NaN corner loses its first triangle; the second (2, 3, 0) and the sound quad draw;
  // of the last quad the triangle with the infinite corner is skipped and the one with far-off corners
  // is clamped to the target.
  EXPECT_EQ(r.Draw(Item(&broken)), 4);
  EXPECT_EQ(At(*target, 15, 15).a, 255);

  ShaderLibrary shaders;
  // Shader names are looked up in the library given here; the first rasterizer was built without
  // one.
  Rasterizer withShaders(*target, &shaders);
  withShaders.Clear(Color::Clear());
  for (const char* shader : {"UI/Particles/Hidden", "No/Such/Shader"}) {
    Material m(shader);
    DrawItem item = Item(&quad);
    item.material = &m;
    // A hidden shader and an unknown name both count as nothing drawn, and neither throws.
    EXPECT_EQ(withShaders.Draw(item), 0) << shader;
  }
  EXPECT_EQ(At(*target, 10, 10).a, 0);
}

TEST(RenderRasterizer, SpriteSheetMaterialsDrawOneCell) {
  // A 2 x 2 sheet: cell colours red, green (top row), blue, white (bottom row).
  auto sheet = Texture::Create(2, 2);
  sheet->SetPixel(0, 0, {255, 0, 0, 255});
  sheet->SetPixel(1, 0, {0, 255, 0, 255});
  sheet->SetPixel(0, 1, {0, 0, 255, 255});
  sheet->SetPixel(1, 1, {255, 255, 255, 255});
  ShaderLibrary shaders;
  auto target = RenderTarget::Create(1, 1);
  Rasterizer r(*target, &shaders);
  // The single pixel samples the middle of the quad, which is the middle of whichever cell the
  // frame selects.
  const Mesh quad = Quad(0, 0, 1, 1);
  Material m("Engine/SpriteSheet");
  m.SetInt("_Col", 2);
  m.SetInt("_Row", 2);
  m.SetInt("_Count", 4);
  struct Case {
    int frame;
    Rgba8 expected;
  };
  // Frames run left to right from the top row. Frame 5 is past the count of 4 and wraps round to 5
  // - 4 = 1, the green cell.
  for (const Case& c : {Case{0, {255, 0, 0, 255}}, Case{1, {0, 255, 0, 255}}, Case{2, {0, 0, 255, 255}},
                        Case{3, {255, 255, 255, 255}}, Case{5, {0, 255, 0, 255}}}) {
    m.SetInt("_Frame", c.frame);
    DrawItem item = Item(&quad, sheet.get());
    item.material = &m;
    r.Draw(item);
    EXPECT_EQ(At(*target, 0, 0), c.expected) << c.frame;
  }
  // Zero columns, rows and frames read as one: the whole sheet is one cell.
  Material zero("Engine/SpriteSheet");
  DrawItem item = Item(&quad, sheet.get());
  item.material = &zero;
  r.Draw(item);
  // With one cell the sample lands where all four texels meet and filtering averages them. Each
  // channel is 255 in two of the four, so it comes to 510 / 4 = 127.5, stored as 128.
  EXPECT_EQ(At(*target, 0, 0), (Rgba8{128, 128, 128, 255}));
}

TEST(RenderReadBack, CopiesTheRectangleClampedToBothTextures) {
  auto source = Texture::Create(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Each pixel records its own position, column in red and row from the bottom in green, so a
      // copied pixel shows where it came from.
      source->SetPixel(x, 3 - y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
    }
  }
  struct Case {
    PixelArea area;
    int destX, destY;
    PixelArea copied;
  };
  // In the last row x + width is 4294966000, more than a 32-bit int can hold, so the clamping must
  // not depend on that sum fitting.
  const std::vector<Case> cases = {
      {{0, 0, 4, 4}, 0, 0, {0, 0, 4, 4}},
      {{1, 1, 2, 2}, 0, 0, {1, 1, 2, 2}},
      {{-2, -1, 4, 4}, 0, 0, {0, 0, 2, 3}},   // left and bottom cut: the copy lands further in
      {{2, 2, 100, 100}, 0, 0, {2, 2, 2, 2}},
      {{0, 0, 4, 4}, 2, 3, {0, 0, 2, 1}},     // cut by the destination's edge
      {{0, 0, 4, 4}, -3, 0, {3, 0, 1, 4}},
      {{10, 10, 2, 2}, 0, 0, {}},
      {{0, 0, -5, 2}, 0, 0, {}},
      {{2147483000, 0, 2147483000, 4}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    auto dest = Texture::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
      // The filler value 9 occurs nowhere in the source, so a pixel written outside the expected
      // rectangle shows up.
      for (int x = 0; x < 4; ++x) dest->SetPixel(x, y, {9, 9, 9, 9});
    }
    const PixelArea copied = ReadPixels(*source, c.area, *dest, c.destX, c.destY);
    EXPECT_EQ(copied, c.copied) << c.area.x << "," << c.area.y;
    // Whatever is cut off the left or bottom shifts the landing point by the same amount. For the
    // area at (-2, -1) the copy starts at (0, 0), so it lands at column 0 + 2 = 2 and row 0 + 1 =
    // 1.
    const int landX = c.destX + (copied.x - c.area.x), landY = c.destY + (copied.y - c.area.y);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool written = x >= landX && x < landX + copied.width && y >= landY && y < landY + copied.height &&
                             copied.width > 0;
        const Rgba8 want = written ? Rgba8{static_cast<std::uint8_t>(copied.x + x - landX),
                                           static_cast<std::uint8_t>(copied.y + y - landY), 0, 255}
                                   : Rgba8{9, 9, 9, 9};
        EXPECT_EQ(At(*dest, x, y), want) << c.area.x << "," << c.area.y << " at " << x << "," << y;
      }
    }
  }
}

TEST(RenderTargets, PoolReusesGivenBackTargetsAndIgnoresStrangers) {
  RenderTargetPool pool;
  auto a = pool.Take(8, 4);
  // This marks the target, so that the check after reuse can tell a cleared one from one handed
  // out as it was left.
  a->SetPixel(0, 0, {1, 2, 3, 4});
  EXPECT_EQ(pool.TakenCount(), 1u);
  EXPECT_TRUE(pool.GiveBack(a));
  // The pool no longer counts this target as taken, so a second return is refused. Accepting it
  // could let two later callers receive the same target.
  EXPECT_FALSE(pool.GiveBack(a));
  EXPECT_FALSE(pool.GiveBack(RenderTarget::Create(8, 4)));
  auto again = pool.Take(8, 4);
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->GetPixel(0, 0), (Rgba8{}));  // handed out cleared
  auto other = pool.Take(8, 4, 24, RenderTargetFormat::RgbPackedFloat);
  EXPECT_NE(other, a);
  EXPECT_EQ(other->DepthBits(), 24);
  EXPECT_EQ(other->Format(), RenderTargetFormat::RgbPackedFloat);
  EXPECT_THROW(pool.Take(-1, 4), std::invalid_argument);
  EXPECT_THROW(pool.Take(kMaxImageSide + 1, 4), std::invalid_argument);
  EXPECT_THROW(RenderTarget(4, 4, 7), std::invalid_argument);
  // Every pass asks for a width not seen before, so no free target fits and each return adds
  // another one. Only the cap keeps the free list from growing to 40.
  for (int i = 0; i < 40; ++i) pool.GiveBack(pool.Take(1 + i, 1));
  EXPECT_LE(pool.FreeCount(), RenderTargetPool::kKeptFree);
}

}  // namespace
