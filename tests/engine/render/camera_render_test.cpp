/*
 * Renders cameras at tiny sizes and checks single pixels of the result. The fixture swaps the
 * scene drawer for one that paints a red square and counts its calls, so what a test sees depends
 * only on where RenderCamera sends the image and which effects it applies. The first test goes
 * from the screen image to a target with an effect; the second makes the trip to a target from a
 * script and reads the pixels back.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/camera_render.h"
#include "engine/render/image_effect.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_context.h"
#include "tests/bridge/engine_fixture.h"

namespace {

using namespace engine;

// Inverting shows how often the effect ran: red turns cyan after one run and would be red again
// after two. Alpha is set to 255 rather than inverted.
class Invert : public Component, public ImageEffectHandler {
 public:
  void OnRenderImage(const Texture& source, Texture& destination) override {
    for (int y = 0; y < destination.Height(); ++y) {
      for (int x = 0; x < destination.Width(); ++x) {
        const Rgba8 p = source.GetPixel(x, y);
        destination.SetPixel(x, y, {static_cast<std::uint8_t>(255 - p.r), static_cast<std::uint8_t>(255 - p.g),
                                    static_cast<std::uint8_t>(255 - p.b), 255});
      }
    }
  }
};

class CameraRendering : public bridge_test::EngineLuaTest {
 protected:
  CameraRendering() {
    engine_->GetScreen().SetResolution(8, 6, false);
    camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    // A drawer in place of the canvas walk: a red square in the bottom-left corner.
    RenderContext::Of(*engine_).SetSceneDrawer([this](Camera& c, Texture& image) {
      ++draws;
      drawn = &c;
      Mesh quad;
      quad.AddQuad({MeshVertex{{0, 0, 0}, {1, 0, 0, 1}, {}}, MeshVertex{{0, 2, 0}, {1, 0, 0, 1}, {}},
                    MeshVertex{{2, 2, 0}, {1, 0, 0, 1}, {}}, MeshVertex{{2, 0, 0}, {1, 0, 0, 1}, {}}});
      DrawItem item;
      // The item only points at the quad, a local, so the drawing has to be done before this
      // function returns.
      item.mesh = &quad;
      Rasterizer(image).Draw(item);
    });
  }
  Camera* camera;
  int draws = 0;
  Camera* drawn = nullptr;
};

TEST_F(CameraRendering, RendersIntoTheScreenImageOrItsOwnTargetThroughItsEffects) {
  RenderContext& context = RenderContext::Of(*engine_);
  // No target is set yet, so the image comes back as the context's shared screen image, at the
  // screen's resolution.
  Texture& screen = RenderCamera(*camera, context);
  EXPECT_EQ(&screen, context.ScreenImage().get());
  EXPECT_EQ(screen.Width(), 8);
  EXPECT_EQ(screen.Height(), 6);
  EXPECT_EQ(screen.GetPixel(0, 5), (Rgba8{255, 0, 0, 255}));  // bottom-left, stored last row
  EXPECT_EQ(screen.GetPixel(7, 0), (Rgba8{0, 0, 0, 255}));

  auto target = RenderTarget::Create(4, 4);
  context.SetCameraTarget(*camera, target);
  camera->Owner().AddComponent<Invert>();
  EXPECT_EQ(&RenderCamera(*camera, context), target.get());
  // The red corner inverted; the black background turns white in the same way. Row 3 is the bottom
  // row of the 4-high target.
  EXPECT_EQ(target->GetPixel(0, 3), (Rgba8{0, 255, 255, 255}));
  EXPECT_EQ(target->GetPixel(3, 0), (Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(screen.GetPixel(7, 0), (Rgba8{0, 0, 0, 255}));  // the screen was left alone
  // One call of the drawer per render, with or without a target.
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(drawn, camera);
  // Images borrowed from the pool while rendering have all been handed back.
  EXPECT_EQ(context.Pool().TakenCount(), 0u);
}

TEST_F(CameraRendering, ScriptsSetATargetRenderOnceAndReadItBack) {
  // ReadPixels names no source and reads the active target, so active is set first. The red corner
  // comes back at (0, 0) here, while the test above finds it in the last row: script rows count
  // from the bottom.
  EXPECT_EQ(Run(R"(
    local cam = Engine.SceneObject('Eye'):AddComponent(Engine.Render.Camera)
    local rt = Engine.Render.RenderTarget(4, 4, 24)
    cam.targetTexture = rt
    cam:Render()
    Engine.Render.RenderTarget.active = rt
    local tex = Engine.Render.Texture(4, 4)
    tex:ReadPixels(0, 0, 4, 4, 0, 0)
    Engine.Render.RenderTarget.active = nil
    cam.targetTexture = nil
    return string.format('%g %g %s', tex:GetPixel(0, 0).r, tex:GetPixel(3, 3).r, tostring(cam.targetTexture))
  )"),
            "1 0 nil");
}

}  // namespace
