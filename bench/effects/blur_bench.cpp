// The camera blur of a 1080x1920 frame at down-sample 2 (one round: the copy down, a vertical and a
// horizontal pass, the copy back up) against a plain blit of the same frame, the floor every image effect
// pays. Targets come from the pool, as in a running game, so only the first round allocates. Also the
// dialog backdrop's blur, and a screen capture's rasterise plus read-back against the read-back alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/image/dim_capture_image.h"
#include "effects/image/image_effects.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/read_back.h"
#include "engine/render/render_context.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"

namespace {

using namespace engine;

constexpr int kWidth = 1080, kHeight = 1920;

struct Scene {
  Engine engine{[] {
    EngineConfig c;
    c.paths = {};
    c.persistentSettings = false;
    return c;
  }()};
  std::shared_ptr<Texture> frame = Texture::Create(kWidth, kHeight);
  std::shared_ptr<Texture> out = Texture::Create(kWidth, kHeight);
  SceneObject* camera = SceneObject::Create("Camera");
  Scene() {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        frame->SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255});
      }
    }
  }
};

void BM_GaussianBlurDownSample2(benchmark::State& state) {
  Scene scene;
  auto* blur = scene.camera->AddComponent<GaussianBlur>();
  blur->_Material = Material::Create("Engine/Blur");
  blur->BlurRadius = 0.005f;
  RenderContext& context = RenderContext::Of(scene.engine);
  for (auto _ : state) {
    ApplyImageEffects(*scene.camera, *scene.frame, *scene.out, context);
    benchmark::DoNotOptimize(scene.out->Pixels().data());
  }
}
BENCHMARK(BM_GaussianBlurDownSample2)->Unit(benchmark::kMillisecond);

void BM_PlainBlit(benchmark::State& state) {
  Scene scene;
  RenderContext& context = RenderContext::Of(scene.engine);
  for (auto _ : state) {
    context.Blit(scene.frame.get(), *scene.out);
    benchmark::DoNotOptimize(scene.out->Pixels().data());
  }
}
BENCHMARK(BM_PlainBlit)->Unit(benchmark::kMillisecond);

// The dialog backdrop's blur of the same frame (copy down to 270 x 480, one vertical and one horizontal
// pass), without the copy back up: to set against the plain blit above.
void BM_BackdropBlurDownSample2(benchmark::State& state) {
  Scene scene;
  auto* dim = scene.camera->AddComponent<DimCaptureImage>();
  dim->blurMat = Material::Create("Engine/Blur");
  for (auto _ : state) {
    auto blurred = dim->GaussianSmooth(*scene.frame);
    benchmark::DoNotOptimize(blurred->Pixels().data());
  }
}
BENCHMARK(BM_BackdropBlurDownSample2)->Unit(benchmark::kMillisecond);

// A screen capture at the end of a frame: the UI (a full-screen image) rasterised, then read back, against
// the read-back alone of an already drawn screen.
struct UiScreen : Scene {
  UiScreen() {
    engine.GetScreen().SetResolution(kWidth, kHeight, true);
    SceneObject* canvasObject = SceneObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Back", &canvas->Rect().GetTransform());
    auto* r = o->AddComponent<LayoutRect>();
    r->SetAnchors({0, 0}, {1, 1});
    o->AddComponent<TextureImage>()->SetTexture(frame);
    engine.GetLoop().Step(0.02f);
  }
  Texture shot{kWidth, kHeight};
};

void BM_ScreenRasteriseAndReadBack(benchmark::State& state) {
  UiScreen scene;
  for (auto _ : state) {
    ReadPixels(RenderScreen(scene.engine), {0, 0, kWidth, kHeight}, scene.shot);
    benchmark::DoNotOptimize(scene.shot.Pixels().data());
  }
}
BENCHMARK(BM_ScreenRasteriseAndReadBack)->Unit(benchmark::kMillisecond);

void BM_ScreenReadBackOnly(benchmark::State& state) {
  UiScreen scene;
  const Texture& screen = RenderScreen(scene.engine);
  for (auto _ : state) {
    ReadPixels(screen, {0, 0, kWidth, kHeight}, scene.shot);
    benchmark::DoNotOptimize(scene.shot.Pixels().data());
  }
}
BENCHMARK(BM_ScreenReadBackOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
