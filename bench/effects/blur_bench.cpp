// The camera blur of a 1080x1920 frame at down-sample 2 (one round: the copy down, a vertical and a
// horizontal pass, the copy back up) against a plain blit of the same frame, the floor every image effect
// pays. Targets come from the pool, as in a running game, so only the first round allocates.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/image/image_effects.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_context.h"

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

}  // namespace

BENCHMARK_MAIN();
