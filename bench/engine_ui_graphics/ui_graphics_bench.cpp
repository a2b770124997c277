// The UI graphics' hot paths on a 720x1280 screen:
// - an idle frame (200 images and 50 texts, nothing dirty, nothing rendered) against an empty frame: no
//   mesh is rebuilt and nothing is drawn unless asked, so the two should be close;
// - a frame that changes one image's colour, for scale;
// - the whole screen rendered through the real canvas walk (200 images, a quarter half transparent, 50
//   texts with Chinese glyphs, half of everything under a ClipRect) against a plain fill of the screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/ui_fixture.h"
#include "engine/core/engine.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_context.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"

namespace {

using namespace engine;
using corvane_bench::kPortraitHeight;
using corvane_bench::kPortraitWidth;

LayoutRect* Box(Transform& parent, const std::string& name, float x, float y, float w, float h) {
  SceneObject* o = SceneObject::Create(name, &parent);
  auto* r = o->AddComponent<LayoutRect>();
  r->SetAnchors({0, 0}, {0, 0});
  r->SetPivot({0, 0});
  r->SetSizeBeyondAnchors({w, h});
  r->SetAnchoredPosition({x, y});
  return r;
}

struct Ui {
  std::shared_ptr<Texture> picture = Texture::Create(64, 64);
  Image* first = nullptr;

  // Without graphics: the same rectangles alone, so the loop's own walk over them can be told apart.
  explicit Ui(Engine&, bool graphics = true) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        picture->SetPixel(x, y,
                          {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255});
      }
    }
    auto sprite = Sprite::Whole(picture);
    SceneObject* root = SceneObject::Create("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    Transform& top = canvas->Rect().GetTransform();
    LayoutRect* scroll = Box(top, "Scroll", 40, 200, 640, 800);
    scroll->Owner().AddComponent<ClipRect>();
    for (int i = 0; i < 200; ++i) {
      const float x = static_cast<float>((i * 97) % (kPortraitWidth - 120));
      const float y = static_cast<float>((i * 193) % (kPortraitHeight - 120));
      const float size = 48.0f + static_cast<float>(i % 5) * 16.0f;
      // Under the clip, positions are its own: the same spread shifted by its corner.
      LayoutRect* r = i % 2 == 0 ? Box(scroll->GetTransform(), "Image", x - 40, y - 200, size, size)
                                 : Box(top, "Image", x, y, size, size);
      if (!graphics) continue;
      auto* image = r->Owner().AddComponent<Image>();
      image->SetSprite(sprite);
      if (i % 4 == 0) image->SetColor({1, 1, 1, 0.5f});
      if (!first) first = image;
    }
    for (int i = 0; i < 50; ++i) {
      const float y = static_cast<float>(40 + i * 24);
      LayoutRect* r = i % 2 == 0 ? Box(scroll->GetTransform(), "Text", 20 - 40, y - 200, 680, 30)
                                 : Box(top, "Text", 20, y, 680, 30);
      if (!graphics) continue;
      auto* text = r->Owner().AddComponent<Text>();
      text->SetFontSize(24);
      text->SetColor({0.1f, 0.1f, 0.1f, 1});
      text->SetText("Player " + std::to_string(i) + " 获得金币 x" + std::to_string(i * 37));
    }
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  engine.GetLoop().Step(0.0625f);
  for (auto _ : state) engine.GetLoop().Step(0.0625f);
}
BENCHMARK(BM_EmptyFrame);

void BM_IdleUiFrame(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  Ui ui(engine);
  engine.GetLoop().Step(0.0625f);
  const auto rebuilds = ui.first->RebuildCount();
  for (auto _ : state) engine.GetLoop().Step(0.0625f);
  if (ui.first->RebuildCount() != rebuilds) state.SkipWithError("an idle frame rebuilt a mesh");
}
BENCHMARK(BM_IdleUiFrame);

void BM_IdleFrameSameRectanglesWithoutGraphics(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  Ui ui(engine, false);
  engine.GetLoop().Step(0.0625f);
  for (auto _ : state) engine.GetLoop().Step(0.0625f);
}
BENCHMARK(BM_IdleFrameSameRectanglesWithoutGraphics);

void BM_OneImageChangesPerFrame(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  Ui ui(engine);
  engine.GetLoop().Step(0.0625f);
  float alpha = 0;
  for (auto _ : state) {
    alpha = alpha > 0.5f ? 0 : alpha + 0.01f;
    ui.first->SetAlpha(alpha);
    engine.GetLoop().Step(0.0625f);
  }
}
BENCHMARK(BM_OneImageChangesPerFrame);

void BM_PlainFillOfTheScreen(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  auto target = Texture::Create(kPortraitWidth, kPortraitHeight);
  Rasterizer r(*target);
  for (auto _ : state) {
    r.Clear(Color::White());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFillOfTheScreen)->Unit(benchmark::kMillisecond);

void BM_FullUiFrameThroughTheCanvasWalk(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  Ui ui(engine);
  engine.GetLoop().Step(0.0625f);
  RenderScreen(engine);
  for (auto _ : state) {
    RenderScreen(engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullUiFrameThroughTheCanvasWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
