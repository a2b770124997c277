// A frame of 1,000 playing sprite animations on real images (8 frames at 30 per second, looping) against
// a frame of 1,000 components that do nothing: the per-frame cost of an animation is a time step and, on
// its frames, one sprite swap.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/ui_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/loop.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/ui/frame_animation.h"

namespace {

using namespace engine;

class Idle : public Component {
 protected:
  void OnUpdate() override {}
  std::unique_ptr<Component> Clone() const override { return CloneAs<Idle>(); }
};

void Frames(benchmark::State& state, bool animated) {
  Engine engine(corvane_bench::PortraitConfig());
  SceneObject* root = SceneObject::Create("Canvas");
  root->AddComponent<Canvas>();
  auto texture = Texture::Create(64, 8);
  std::vector<std::shared_ptr<Sprite>> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(Sprite::Create(texture, {8.0f * i, 0, 8, 8}, {0.5f, 0.5f}));
  for (int i = 0; i < 1000; ++i) {
    SceneObject* o = SceneObject::Create("Card", &root->GetTransform());
    o->AddComponent<LayoutRect>();
    if (animated) {
      o->AddComponent<Image>();
      auto* anim = o->AddComponent<CorvaneFramework::SpriteAnimation>();
      anim->SpriteFrames = frames;
      anim->FPS = 30;
      anim->Loop = true;
      anim->Play();
    } else {
      o->AddComponent<Idle>();
    }
  }
  engine.GetLoop().Step(1.0f / 60);
  for (auto _ : state) engine.GetLoop().Step(1.0f / 60);
}
void BM_ThousandPlayingAnimations(benchmark::State& state) { Frames(state, true); }
void BM_ThousandEmptyComponents(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_ThousandPlayingAnimations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThousandEmptyComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
