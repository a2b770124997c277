// Graphics: meshes as images, texture images and texts build them, rebuilds only when dirty, the post-process
// hook, and the canvas walk drawing them to the screen (order, clipping, texts from the atlas).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/render_context.h"
#include "engine/render/shader.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/layout/layout_group.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace engine::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1};

// Fixture that builds graphics on boxes and reads pixels back from the rendered screen. Positions
// are given with y going up from the bottom, while texture rows count from the top, so on this
// 1280-high screen a point at height y is read from row 1279 - y.
class GraphicsTest : public UiTest {
 protected:
  // The colour is set after the component has been added, so it goes through the same setter that
  // marks a graphic dirty in use.
  template <class G>
  G* MakeGraphic(const std::string& name, LayoutRect* parent, Vector2 center, Vector2 size,
                 Color color = Color::White()) {
    LayoutRect* r = MakeBox(name, parent, center, size);
    G* g = r->Owner().template AddComponent<G>();
    g->SetColor(color);
    return g;
  }
  // The whole screen white, as a background.
  TextureImage* WhiteBackground() {
    return MakeGraphic<TextureImage>("Back", nullptr, {360, 640}, {720, 1280});
  }
  // Several tests call this without running a frame first and still expect current pixels, so
  // drawing has to bring the meshes up to date by itself.
  Texture& Render() { return RenderScreen(*engine_); }
  static Rgba8 At(const Texture& t, int x, int y) { return t.GetPixel(x, y); }
};

// Makes a pixel readable in failure messages. std::to_string takes each channel as a number, where
// streaming an 8-bit value would print a character.
std::string Str(Rgba8 p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a);
}
constexpr Rgba8 kWhitePx{255, 255, 255, 255}, kRedPx{255, 0, 0, 255}, kBlackPx{0, 0, 0, 255};

// Takes the picture through PNG encoding, a file and decoding before looking at pixels, so it
// covers the saved image as well as the drawing.
TEST_F(GraphicsTest, RedImageOnWhiteRendersAndSavesAtKnownPoints) {
  WhiteBackground();
  MakeGraphic<Image>("Red", nullptr, {200, 300}, {100, 60}, kRed);
  Frame();
  Texture& screen = Render();
  ASSERT_EQ(screen.Width(), 720);
  ASSERT_EQ(screen.Height(), 1280);
  corvane_test::TempDir dir;
  const std::vector<std::uint8_t> png = screen.EncodeToPng();
  {
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before it is opened for reading.
    std::ofstream(dir / "shot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  std::ifstream in(dir / "shot.png", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto back = Texture::Decode(bytes);
  // The red box spans x 150..250 and y 270..330. The points lie a pixel or two on either side of
  // each edge, so a shifted or flipped box is noticed while exact edge rounding is not tested.
  struct Case {
    int x, y;
    Rgba8 want;
  } cases[] = {{200, 300, kRedPx},   {151, 271, kRedPx},   {248, 328, kRedPx},
               {149, 300, kWhitePx}, {251, 300, kWhitePx}, {200, 268, kWhitePx},
               {200, 331, kWhitePx}, {0, 0, kWhitePx},     {719, 1279, kWhitePx}};
  for (const Case& c : cases) {
    // Texture rows count from the top.
    const Rgba8 got = back->GetPixel(c.x, 1279 - c.y);
    EXPECT_TRUE(got == c.want) << c.x << "," << c.y << " is " << Str(got);
  }
}

TEST_F(GraphicsTest, NothingDrawnLeavesTheCameraClearColour) {
  Texture& screen = Render();
  EXPECT_TRUE(At(screen, 10, 10) == kBlackPx);
}

// The order of the vertices is a contract: mesh modifiers and the other tests here address corners
// by index, such as 0 for bottom left and 1 for top left.
TEST_F(GraphicsTest, ImageQuadRunsBottomLeftTopLeftTopRightBottomRightWithTheSpritesUvs) {
  auto texture = Texture::Create(64, 32);
  // Sprite rectangle rows count from the top: rows 8..24 of 32 are v 0.25..0.75.
  auto sprite = Sprite::Create(texture, {16, 8, 32, 16}, {0.5f, 0.5f});
  Image* image = MakeGraphic<Image>("I", nullptr, {100, 100}, {40, 20});
  image->SetSprite(sprite);
  EXPECT_EQ(image->NaturalSize(), (Vector2{32, 16}));
  // Replaces the 40 by 20 box with the sprite's own rectangle of 32 by 16, so the corners checked
  // below lie at 16 and 8 from the centre.
  image->SetNaturalSize();
  EXPECT_EQ(image->OwnRect()->Size(), (Vector2{32, 16}));
  const Mesh& mesh = image->GetMesh();
  ASSERT_EQ(mesh.VertexCount(), 4);
  // Two triangles share the four corners, hence six indices.
  ASSERT_EQ(mesh.IndexCount(), 6);
  const Vector2 pos[] = {{-16, -8}, {-16, 8}, {16, 8}, {16, -8}};
  // Horizontally the sprite covers columns 16..48 of 64, which gives u 0.25..0.75. These fractions
  // are exact in binary, so they can be compared without a tolerance.
  const Vector2 uv[] = {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.Vertex(i).position.x, pos[i].x) << i;
    EXPECT_EQ(mesh.Vertex(i).position.y, pos[i].y) << i;
    EXPECT_EQ(mesh.Vertex(i).uv, uv[i]) << i;
  }
  EXPECT_EQ(image->MainTexture(), texture.get());
}

TEST_F(GraphicsTest, TextureImageDrawsTheUvRectangleOfItsTexture) {
  // Left half red, right half blue; a UV rectangle of the right half draws blue only.
  auto texture = Texture::Create(8, 1);
  for (int x = 0; x < 8; ++x) texture->SetPixel(x, 0, x < 4 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255});
  auto* image = MakeGraphic<TextureImage>("T", nullptr, {50, 50}, {40, 40});
  image->SetTexture(texture);
  // The values are x, y, width and height as fractions of the texture: the half that starts at u
  // 0.5.
  image->SetUvRect({0.5f, 0, 0.5f, 1});
  Texture& screen = Render();
  // The image spans x 30..70, so these points lie in its left and right halves. Without the UV
  // rectangle the left one would be red.
  const Rgba8 left = At(screen, 40, 1279 - 50), right = At(screen, 60, 1279 - 50);
  EXPECT_EQ(left.b, 255) << Str(left);
  EXPECT_EQ(right.b, 255) << Str(right);
  EXPECT_EQ(left.r, 0);
  EXPECT_THROW(image->SetUvRect({NAN, 0, 1, 1}), std::invalid_argument);
}

TEST_F(GraphicsTest, LaterSiblingsAndChildrenDrawOverEarlierOnesAndCanvasesGoInSortOrder) {
  WhiteBackground();
  Image* parent = MakeGraphic<Image>("Parent", nullptr, {100, 100}, {100, 100}, kRed);
  MakeGraphic<Image>("Child", parent->OwnRect(), {100, 100}, {20, 20}, Color{0, 1, 0, 1});
  // A second canvas sorted below draws first, so the first canvas covers it.
  SceneObject* low = SceneObject::Create("Low");
  auto* lowCanvas = low->AddComponent<Canvas>();
  // The canvas was created last, so only the sort order can put it beneath the white background.
  lowCanvas->SetSortOrder(-1);
  auto* under = SceneObject::Create("Under", &lowCanvas->Rect().GetTransform())->AddComponent<LayoutRect>();
  under->GetTransform().SetPosition({500, 500, 0});
  under->Owner().AddComponent<Image>()->SetColor(Color{0, 0, 1, 1});
  Frame();
  Texture& screen = Render();
  EXPECT_TRUE(At(screen, 100, 1279 - 100) == (Rgba8{0, 255, 0, 255}));
  // The point is inside the parent, which spans 50..150, but outside the child, which spans
  // 90..110.
  EXPECT_TRUE(At(screen, 60, 1279 - 60) == kRedPx);
  EXPECT_TRUE(At(screen, 500, 1279 - 500) == kWhitePx);
  lowCanvas->SetSortOrder(5);
  Texture& again = Render();
  EXPECT_EQ(At(again, 500, 1279 - 500).b, 255);
}

TEST_F(GraphicsTest, ClipRectScissorsDrawingOfItsDescendantsNested) {
  WhiteBackground();
  LayoutRect* outer = MakeBox("Outer", nullptr, {300, 300}, {200, 200});
  outer->Owner().AddComponent<ClipRect>();
  // Outer spans x 200..400 and inner x 250..450, so neither contains the other. Each one sets one
  // side of the visible area, which shows that nested clips intersect instead of the inner one
  // replacing the outer.
  LayoutRect* inner = MakeBox("Inner", outer, {350, 300}, {200, 200});
  inner->Owner().AddComponent<ClipRect>();
  // Covers 0..600 both ways, so wherever it is missing below, a clip has cut it.
  MakeGraphic<Image>("Wide", inner, {300, 300}, {600, 600}, kRed);
  Texture& screen = Render();
  // Inside both: x 250..400, y 200..400.
  struct Case {
    int x, y;
    bool red;
  } cases[] = {{300, 300, true},  {260, 210, true},  {390, 390, true},  {240, 300, false},
               {410, 300, false}, {300, 190, false}, {300, 410, false}, {100, 100, false}};
  for (const Case& c : cases) EXPECT_EQ(At(screen, c.x, 1279 - c.y) == kRedPx, c.red) << c.x << "," << c.y;
  // Clipped drawing matches clipped hits: the red image is only hit inside.
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {300, 300})->Name(), "Wide");
  // This point is within the image and the inner clip but outside the outer one, so the hit falls
  // through to the background.
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {420, 300})->Name(), "Back");
}

TEST_F(GraphicsTest, PickableFlagDecidesTheHitAndTheEmptyGraphicIsHitButInvisible) {
  // The background would otherwise take every hit, and a miss could not show up as nullptr.
  WhiteBackground()->SetPickable(false);
  Image* image = MakeGraphic<Image>("Img", nullptr, {100, 100}, {50, 50}, kRed);
  auto* area = MakeGraphic<EmptyGraphic>("Area", nullptr, {300, 300}, {50, 50});
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {100, 100}), &image->Owner());
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {300, 300}), &area->Owner());
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {600, 600}), nullptr);
  // Being hit and being drawn are separate: this stops the hits only. The image has to be disabled
  // as well before its pixels turn white.
  image->SetPickable(false);
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {100, 100}), nullptr);
  image->SetEnabled(false);
  Texture& screen = Render();
  EXPECT_TRUE(At(screen, 300, 1279 - 300) == kWhitePx);
  EXPECT_TRUE(At(screen, 100, 1279 - 100) == kWhitePx);
}

// Test modifier that pushes the upper vertices sideways after the mesh has been built.
class Skew : public Component, public MeshModifier {
 public:
  float shift = 10;
  int calls = 0;
  void ModifyMesh(Mesh& mesh) override {
    ++calls;
    // Positions are relative to the centre of these boxes, so y above 0 picks the top edge. Bottom
    // corners stay put, which lets the test tell moved vertices from untouched ones.
    for (MeshVertex& v : mesh.MutableVertices()) {
      if (v.position.y > 0) v.position.x += shift;
    }
  }
  // The graphic cannot see a change to this field, so it has to be marked dirty here. Writing the
  // field directly would leave the old mesh in place until something else caused a rebuild.
  void SetShift(float s) {
    shift = s;
    MarkGraphicsDirty(*this);
  }
};

TEST_F(GraphicsTest, RebuildsHappenOnlyForDirtyGraphicsAfterLayoutAndHooksEditTheVertices) {
  Image* image = MakeGraphic<Image>("I", nullptr, {100, 100}, {20, 20});
  Frame();
  // Later checks compare against this count, because the number of rebuilds needed for the first
  // frame is not part of the rule; at least one is.
  const auto built = image->RebuildCount();
  EXPECT_GE(built, 1u);
  Frame(3);
  EXPECT_EQ(image->RebuildCount(), built) << "an idle frame rebuilt a mesh";
  image->SetColor(kRed);
  // Setting the same colour a second time must not add a rebuild: the frame below raises the count
  // by just one.
  image->SetColor(kRed);
  Frame();
  EXPECT_EQ(image->RebuildCount(), built + 1);
  EXPECT_EQ(image->GetMesh().Vertex(0).color, kRed);

  auto* skew = image->Owner().AddComponent<Skew>();
  // The image is 20 wide, so its top left corner moves from -10 to -10 + 5 = -5.
  skew->SetShift(5);
  Frame();
  EXPECT_EQ(image->GetMesh().Vertex(1).position.x, -5);  // top-left moved right
  EXPECT_EQ(image->GetMesh().Vertex(0).position.x, -10);
  // A layout change of the size rebuilds when the mesh is next read, without a dirty mark.
  image->OwnRect()->SetSize({40, 20});
  // No frame has run since the resize; GetMesh itself notices the new size. Half of 40 gives -20,
  // and the modifier leaves this bottom corner alone.
  EXPECT_EQ(image->GetMesh().Vertex(0).position.x, -20);
}

TEST_F(GraphicsTest, EmptyRectanglesAndNonPositiveTextSizesMeshAndDrawNothing) {
  WhiteBackground();
  struct Case {
    Vector2 size;
    float fontSize;
  } cases[] = {{{-50, 50}, 20}, {{50, 0}, 20}, {{200, 100}, 0}, {{200, 100}, -3}};
  for (const Case& c : cases) {
    Image* image = MakeGraphic<Image>("I", nullptr, {100, 100}, c.size, kRed);
    Text* text = MakeGraphic<Text>("T", nullptr, {300, 300}, c.size, kRed);
    text->SetFontSize(c.fontSize);
    text->SetText("abc");
    // The image depends on the rectangle alone, so it still has a mesh in the last two cases,
    // while the text is empty in all four.
    const bool rectEmpty = c.size.x <= 0 || c.size.y <= 0;
    EXPECT_EQ(image->GetMesh().Empty(), rectEmpty) << c.size.x << "," << c.size.y;
    EXPECT_TRUE(text->GetMesh().Empty()) << c.size.x << "," << c.size.y << " size " << c.fontSize;
    if (c.fontSize <= 0) {
      EXPECT_EQ(text->PreferredWidth(), 0);
    }
    Object::DestroyImmediate(&image->Owner());
    Object::DestroyImmediate(&text->Owner());
  }
  EXPECT_TRUE(At(Render(), 300, 1279 - 300) == kWhitePx);
}

TEST_F(GraphicsTest, ADestroyedSpriteTextureDrawsNothing) {
  WhiteBackground();
  auto texture = Texture::Create(4, 4);
  Image* image = MakeGraphic<Image>("I", nullptr, {100, 100}, {20, 20});
  image->SetSprite(Sprite::Whole(texture));
  // The image still holds its sprite, whose texture is now destroyed, so the next build must cope
  // with a sprite that has nothing to draw from.
  Object::DestroyImmediate(texture.get());
  // Forces a new build, so that the check below is not answered by a mesh made earlier.
  image->SetDirty();
  EXPECT_TRUE(image->GetMesh().Empty());
  EXPECT_TRUE(At(Render(), 100, 1279 - 100) == kWhitePx);
}

TEST_F(GraphicsTest, TextMeasuresLikeTheLayoutAndOneOffStringsLeaveItAlone) {
  Text* text = MakeGraphic<Text>("T", nullptr, {360, 640}, {600, 200});
  text->SetFontSize(30);
  text->SetText("Hello, 世界");
  // Only the size is set; the rest keeps its defaults, as in the component. The two widths must be
  // equal, which shows that the component measures with the same code as the layout.
  text::TextSettings s;
  s.size = 30;
  EXPECT_EQ(text->PreferredWidth(), text::MeasureText("Hello, 世界", s).width);
  const float one = text->PreferredHeight();
  EXPECT_GT(one, 0);
  text->SetText("Hello\nworld");
  // Two lines without wrapping are exactly twice as high as one, so no extra space is added at the
  // top or bottom.
  EXPECT_FLOAT_EQ(text->PreferredHeight(), 2 * one);
  // Measures a string that is not the component's own; neither the stored text nor its preferred
  // width may change.
  const text::TextExtent other = text->Measure("a much longer line than the text holds");
  EXPECT_GT(other.width, text->PreferredWidth());
  EXPECT_EQ(text->GetText(), "Hello\nworld");
  // Wrapping at the rectangle's width makes more lines.
  text->SetText("one two three four five six seven eight nine ten eleven twelve");
  const float unwrapped = text->PreferredHeight();
  text->SetWraps(true);
  // Wrapping needs a narrow rectangle to have an effect, since the height is worked out for the
  // current width.
  text->OwnRect()->SetSize({120, 200});
  EXPECT_GT(text->PreferredHeight(), unwrapped);
}

TEST_F(GraphicsTest, TaggedTextMakesFourVerticesPerVisibleCharacterAndOneQuadPerQuadTag) {
  Text* text = MakeGraphic<Text>("T", nullptr, {360, 640}, {600, 200});
  text->SetTagged(true);
  // The letters a, b, c and d and the quad tag make five quads. The space and the tags themselves
  // make none, which gives 20 vertices.
  text->SetText("<color=#ff0000>ab</color> <b>c</b><quad size=20 width=1 />d");
  const Mesh& mesh = text->GetMesh();
  EXPECT_EQ(mesh.VertexCount(), 4 * 5);
  ASSERT_EQ(text->Placeholders().size(), 1u);
  ASSERT_NE(text->MainTexture(), nullptr);
  // With tags off, the markup is ordinary text and each visible character of it gets its own quad.
  text->SetTagged(false);
  EXPECT_GT(text->GetMesh().VertexCount(), 4 * 5);
  // A one-off string meshed with the text's settings leaves the text's own mesh alone.
  Mesh underline;
  const int before = text->GetMesh().VertexCount();
  // Writes into the mesh passed in, so the caller owns the result and the component's own vertex
  // count stays the same.
  text->BuildMeshOf("_", text->OwnRect()->LocalRect(), underline);
  EXPECT_EQ(underline.VertexCount(), 4);
  EXPECT_EQ(text->GetMesh().VertexCount(), before);
}

TEST_F(GraphicsTest, TextDrawsItsGlyphsFromTheAtlasInItsColour) {
  WhiteBackground();
  Text* text = MakeGraphic<Text>("T", nullptr, {200, 200}, {200, 100}, kRed);
  text->SetFontSize(60);
  text->SetAlignment(text::TextAlignment::MiddleCenter);
  // Solid squares fill most of their cells, so the glyphs give a large red area instead of thin
  // strokes.
  text->SetText("■■");
  Frame();
  Texture& screen = Render();
  int reddish = 0;
  for (int y = 150; y < 250; ++y) {
    for (int x = 100; x < 300; ++x) {
      const Rgba8 p = At(screen, x, 1279 - y);
      // Low green is what tells red from the white background, whose red is high as well. The
      // margins leave room for blended edges.
      if (p.r > 200 && p.g < 60) ++reddish;
    }
  }
  EXPECT_GT(reddish, 500);
  EXPECT_TRUE(At(screen, 50, 1279 - 50) == kWhitePx);
}

TEST_F(GraphicsTest, AFullScreenTextInARowSizesTheRowToIt) {
  LayoutRect* row = MakeBox("Row", nullptr, {360, 640}, {10, 10});
  row->Owner().AddComponent<Row>();
  // Only the width follows the content; the row has no other child, so its width must equal the
  // text's preferred width.
  row->Owner().AddComponent<FitToContent>()->SetFitsWidth(true);
  Text* text = MakeGraphic<Text>("T", row, {0, 0}, {10, 10});
  text->SetFontSize(20);
  text->SetText("abc");
  Frame();
  EXPECT_FLOAT_EQ(row->Size().x, text->PreferredWidth());
  // No layout call follows: changing the text alone has to make the row resize within the next
  // frame.
  text->SetText("abcdef");
  Frame();
  EXPECT_FLOAT_EQ(row->Size().x, text->PreferredWidth());
}

// Turns every pixel's red and blue around: an effect on the main camera's output.
class SwapRedBlue : public Component, public ImageEffectHandler {
 public:
  // Red (255, 0, 0) comes out as blue (0, 0, 255), while black and white stay the same. Every
  // destination pixel is written.
  void OnRenderImage(const Texture& source, Texture& destination) override {
    for (int y = 0; y < source.Height(); ++y) {
      for (int x = 0; x < source.Width(); ++x) {
        const Rgba8 p = source.GetPixel(x, y);
        destination.SetPixel(x, y, {p.b, p.g, p.r, p.a});
      }
    }
  }
};

// Draws one red image through a camera with an effect and another on the overlay canvas. The final
// colours show which of them the effect touched.
TEST_F(GraphicsTest, CameraCanvasesDrawInTheirCameraThroughItsEffectsAndOverlaysOnTop) {
  SceneObject* eye = SceneObject::Create("Eye");
  eye->SetTag(std::string(Camera::kMainTag));
  auto* camera = eye->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(640);
  eye->AddComponent<SwapRedBlue>();
  SceneObject* world = SceneObject::Create("World");
  auto* worldCanvas = world->AddComponent<Canvas>();
  // In this mode the canvas is part of the camera's picture, so its content goes through the
  // effect on that camera's object.
  worldCanvas->SetMode(Canvas::Mode::kCamera);
  worldCanvas->SetCamera(camera);
  auto* red = SceneObject::Create("Red", &worldCanvas->Rect().GetTransform())->AddComponent<LayoutRect>();
  red->SetSize({100, 100});
  red->Owner().AddComponent<Image>()->SetColor(kRed);
  // The overlay's image is drawn after the effect, so it keeps its own colour.
  MakeGraphic<Image>("Over", nullptr, {100, 100}, {50, 50}, kRed);
  Frame();
  Texture& screen = Render();
  // The camera canvas fills the camera's view: its centre is the screen's.
  EXPECT_TRUE(At(screen, 360, 640) == (Rgba8{0, 0, 255, 255})) << Str(At(screen, 360, 640));
  EXPECT_TRUE(At(screen, 100, 1279 - 100) == kRedPx) << Str(At(screen, 100, 1279 - 100));
  EXPECT_TRUE(At(screen, 600, 100) == kBlackPx);
}

TEST_F(GraphicsTest, AHiddenMaterialDrawsNothingAndAnUnknownShaderIsNotDrawnAsGarbage) {
  WhiteBackground();
  Image* hidden = MakeGraphic<Image>("Hidden", nullptr, {100, 100}, {50, 50}, kRed);
  // The image is enabled and coloured, so only the material can be the reason that it leaves no
  // pixels.
  hidden->SetMaterial(Material::Create(std::string(shaders::kParticlesHidden)));
  // Serves as the comparison: with its default material it draws red first, so its absence later
  // can only come from the unknown shader.
  Image* plain = MakeGraphic<Image>("Plain", nullptr, {300, 100}, {50, 50}, kRed);
  Texture& screen = Render();
  EXPECT_TRUE(At(screen, 100, 1279 - 100) == kWhitePx);
  EXPECT_TRUE(At(screen, 300, 1279 - 100) == kRedPx);
  plain->SetMaterial(Material::Create("No/Such/Shader"));
  EXPECT_TRUE(At(Render(), 300, 1279 - 100) == kWhitePx);
}

}  // namespace
}  // namespace engine::testing
