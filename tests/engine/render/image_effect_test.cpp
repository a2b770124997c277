#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/render/image_effect.h"
#include "engine/render/render_context.h"
#include "tests/engine/core/test_support.h"

namespace {

using namespace engine;

// Tints through a material when it has one; writes nothing otherwise, as an effect missing its material.
class TintEffect : public Component, public ImageEffectHandler {
 public:
  explicit TintEffect(Color c = Color::White(), bool withMaterial = true) : color(c), withMaterial(withMaterial) {}
  void OnRenderImage(const Texture& source, Texture& destination) override {
    ++calls;
    if (!withMaterial) return;
    Material m("Engine/Tint");
    m.SetColor("_Color", color);
    RenderContext::Current().Blit(&source, destination, &m);
  }
  Color color;
  bool withMaterial;
  int calls = 0;
};

class ThrowingEffect : public Component, public ImageEffectHandler {
 public:
  void OnRenderImage(const Texture&, Texture& destination) override {
    destination.SetPixel(0, 0, {1, 2, 3, 4});
    throw std::runtime_error("shader compile failed");
  }
};

class ImageEffects : public engine::testing::EngineTest {
 protected:
  ImageEffects() : camera(SceneObject::Create("Camera")), image(Texture::Create(2, 2)), output(Texture::Create(2, 2)) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) image->SetPixel(x, y, {200, 200, 200, 255});
    }
  }
  Rgba8 Run() {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) output->SetPixel(x, y, {9, 9, 9, 9});  // last frame's leftovers
    }
    ApplyImageEffects(*camera, *image, *output, RenderContext::Of(*engine_), Color::Black());
    return output->GetPixel(1, 1);
  }
  SceneObject* camera;
  std::shared_ptr<Texture> image, output;
};

TEST_F(ImageEffects, EffectsChainInOrderAndAnUnwrittenDestinationStaysCleared) {
  EXPECT_EQ(Run(), (Rgba8{200, 200, 200, 255}));  // no effects: the image itself

  auto* half = camera->AddComponent<TintEffect>(Color{0.5f, 0.5f, 0.5f, 1});
  EXPECT_EQ(Run(), (Rgba8{100, 100, 100, 255}));
  auto* quarter = camera->AddComponent<TintEffect>(Color{0.5f, 1, 1, 1});
  EXPECT_EQ(Run(), (Rgba8{50, 100, 100, 255}));

  // A last effect that writes nothing leaves the clear colour in the output, not the old frame.
  quarter->withMaterial = false;
  EXPECT_EQ(Run(), (Rgba8{0, 0, 0, 255}));
  // A disabled effect is passed over.
  quarter->SetEnabled(false);
  EXPECT_EQ(Run(), (Rgba8{100, 100, 100, 255}));
  EXPECT_EQ(half->calls, 5 - 1);
  EXPECT_EQ(RenderContext::Of(*engine_).Pool().TakenCount(), 0u);
}

TEST_F(ImageEffects, AThrowingEffectIsReportedAndTheNextStillRuns) {
  camera->AddComponent<ThrowingEffect>();
  auto* tint = camera->AddComponent<TintEffect>(Color{1, 1, 1, 1});
  // The throwing effect's destination was cleared: the tint reads black, whatever it half wrote elsewhere.
  EXPECT_EQ(Run(), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(tint->calls, 1);
  EXPECT_EQ(Count(MessageType::kException), 1);
  EXPECT_NE(Texts(MessageType::kException).at(0).find("shader compile failed"), std::string::npos);
}

}  // namespace
