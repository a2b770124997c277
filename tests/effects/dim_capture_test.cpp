// The frosted backdrop on a real 1080x1920 render: its size after the down-sample, its tint, what the blur
// does to edges and to a uniform screen, and that repeated backdrops hand their targets back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/image/dim_capture_image.h"
#include "engine/render/render_context.h"
#include "engine/render/shader.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"
#include "tests/engine/core/test_support.h"

namespace {

using namespace engine;

class DimCapture : public engine::testing::EngineTest {
 protected:
  DimCapture() {
    engine_->GetScreen().SetResolution(1080, 1920, true);
    SceneObject* canvasObject = SceneObject::Create("Canvas");
    auto* fit = canvasObject->AddComponent<ScreenFit>();
    fit->SetMode(ScreenFit::Mode::kScaleWithScreen);
    fit->SetReferenceSize({1080, 1920});
    canvas = canvasObject->AddComponent<Canvas>();
    dim = SceneObject::Create("Dim")->AddComponent<DimCaptureImage>();
  }
  // A point-anchored texture image of `color` centred at `center`.
  TextureImage* Box(const std::string& name, Vector2 center, Vector2 size, Color color) {
    SceneObject* o = SceneObject::Create(name, &canvas->Rect().GetTransform());
    auto* r = o->AddComponent<LayoutRect>();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeBeyondAnchors(size);
    o->GetTransform().SetPosition({center.x, center.y, 0});
    auto* g = o->AddComponent<TextureImage>();
    g->SetColor(color);
    return g;
  }
  // The backdrop's image, off screen so it never shows in the capture.
  TextureImage* Backdrop() {
    TextureImage* image = Box("Backdrop", {-5000, -5000}, {10, 10}, Color::White());
    dim->rawImage = Handle<TextureImage>(image);
    return image;
  }
  RenderContext& Context() { return RenderContext::Of(*engine_); }

  Canvas* canvas = nullptr;
  DimCaptureImage* dim = nullptr;
};

TEST_F(DimCapture, RedimBlursAQuarterSizeCaptureAndTintsIt) {
  Box("Grey", {540, 960}, {1080, 1920}, {0.5f, 0.25f, 0.75f, 1});
  dim->blurMat = Material::Create(std::string(shaders::kBlur));
  dim->iteration = 2;
  dim->Redim();  // no image to show it in yet: nothing happens
  Step();
  EXPECT_EQ(Context().Pool().TakenCount(), 0u);
  TextureImage* image = Backdrop();
  dim->Redim();
  EXPECT_EQ(image->GetTexture(), nullptr);  // waits for the end of the frame
  Step();
  auto shown = image->GetTexture();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 270);
  EXPECT_EQ(shown->Height(), 480);
  EXPECT_EQ(image->GetColor(), (Color{0.7f, 0.7f, 0.7f, 1}));
  // A uniform screen stays uniform through the blur, edges included.
  for (auto [x, y] : {std::pair{0, 0}, {135, 240}, {269, 479}, {0, 479}}) {
    const Rgba8 p = shown->GetPixel(x, y);
    EXPECT_NEAR(p.r, 128, 2) << x << "," << y;
    EXPECT_NEAR(p.g, 64, 2) << x << "," << y;
    EXPECT_NEAR(p.b, 191, 2) << x << "," << y;
  }
}

TEST_F(DimCapture, TheBlurSoftensAnEdgeOnlyWithItsMaterial) {
  Box("White", {270, 960}, {540, 1920}, Color::White());
  Box("Black", {810, 960}, {540, 1920}, {0, 0, 0, 1});
  TextureImage* image = Backdrop();
  dim->downSimple = 1;  // 540 x 960: the edge runs between columns 269 and 270
  dim->CaptureScreen();
  auto sharp = image->GetTexture();
  ASSERT_EQ(sharp->Width(), 540);
  EXPECT_GT(sharp->GetPixel(268, 400).r, 250);
  EXPECT_LT(sharp->GetPixel(271, 400).r, 5);
  dim->blurMat = Material::Create(std::string(shaders::kBlur));
  dim->BlurRadius = 0.01f;  // about five pixels at this width
  dim->CaptureScreen();
  auto soft = image->GetTexture();
  const int nearEdge = soft->GetPixel(271, 400).r;
  EXPECT_GT(nearEdge, 20);
  EXPECT_LT(nearEdge, 235);
  EXPECT_GT(soft->GetPixel(100, 400).r, 250);
  EXPECT_LT(soft->GetPixel(450, 400).r, 5);
}

TEST_F(DimCapture, EachBackdropHandsThePreviousTargetsBackAndDestroyHandsBackTheLast) {
  Box("Grey", {540, 960}, {1080, 1920}, {0.5f, 0.5f, 0.5f, 1});
  Backdrop();
  dim->blurMat = Material::Create(std::string(shaders::kBlur));
  for (int i = 0; i < 4; ++i) {
    dim->Redim();
    Step();
    EXPECT_EQ(Context().Pool().TakenCount(), 1u) << i;
  }
  // Odd shifts and sizes still make a target of at least one pixel.
  auto t = Texture::Create(3, 5);
  for (int shift : {-4, 0, 3, 31, 1000}) {
    dim->downSimple = shift;
    auto out = dim->GaussianSmooth(*t);
    EXPECT_GE(out->Width(), 1) << shift;
    EXPECT_GE(out->Height(), 1) << shift;
  }
  EXPECT_EQ(Context().Pool().TakenCount(), 1u);
  Object::Destroy(&dim->Owner());
  Step();
  EXPECT_EQ(Context().Pool().TakenCount(), 0u);
}

}  // namespace
