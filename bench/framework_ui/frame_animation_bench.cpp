// A whole engine frame with N playing, looping sprite animations (each stepping a frame every other frame
// and resizing its image) against a frame with N components that do nothing, on as many objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/ui/frame_animation.h"
#include "framework/ui/ui_elements.h"

namespace {
using namespace engine;
using CorvaneFramework::SpriteAnimation;

EngineConfig Config() {
  EngineConfig c;
  c.paths = {};
  c.persistentSettings = false;
  c.screenWidth = 720;
  c.screenHeight = 1280;
  return c;
}

// The least sprite image: keeps the sprite and the size it was asked for.
class BareImage : public Component, public CorvaneFramework::SpriteImageElement {
 public:
  float Alpha() const override { return alpha_; }
  void SetAlpha(float a) override { alpha_ = a; }
  std::shared_ptr<Sprite> GetSprite() const override { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) override { sprite_ = std::move(s); }
  void SetNativeSize() override { size_ = {sprite_->Rect().width, sprite_->Rect().height}; }

 private:
  float alpha_ = 1;
  std::shared_ptr<Sprite> sprite_;
  Vector2 size_;
};

class Idle : public Component {
 protected:
  void OnUpdate() override {}
};

void BM_Frame(benchmark::State& state) {
  Engine engine(Config());
  const int count = static_cast<int>(state.range(0));
  const bool animated = state.range(1) != 0;
  auto texture = Texture::Create(64, 64);
  std::vector<std::shared_ptr<Sprite>> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(Sprite::Create(texture, {0, 0, 8.0f + i, 8}, {0.5f, 0.5f}));
  for (int i = 0; i < count; ++i) {
    SceneObject* o = SceneObject::Create("Card");
    if (animated) {
      o->AddComponent<BareImage>();
      auto* a = o->AddComponent<SpriteAnimation>();
      a->SpriteFrames = frames;
      a->FPS = 30;
      a->Loop = true;
      a->Play();
    } else {
      o->AddComponent<Idle>();
      o->AddComponent<Idle>();
    }
  }
  engine.GetLoop().Step(1 / 60.0f);
  for (auto _ : state) engine.GetLoop().Step(1 / 60.0f);
  state.counters["components"] = count;
}
BENCHMARK(BM_Frame)->Args({1000, 0})->Args({1000, 1});

}  // namespace

BENCHMARK_MAIN();
