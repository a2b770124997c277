// One UI frame as the software rasterizer draws it: a 720x1280 target cleared, 200 textured image quads
// (a quarter of them half transparent) and 50 texts from the glyph atlas, half of everything clipped by
// a scroll view's rectangle. The plain fill of the same target is the floor. Meshes are built once: the
// frame measures rasterisation only, as an idle UI with nothing dirty would cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/rasterizer.h"
#include "engine/render/render_target.h"
#include "engine/text/text_layout.h"

namespace {

using namespace engine;

constexpr int kWidth = 720, kHeight = 1280;

struct Frame {
  std::shared_ptr<Texture> image = Texture::Create(64, 64);
  std::vector<Mesh> meshes;
  std::vector<DrawItem> items;
  std::shared_ptr<Texture> atlas;

  Frame() {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        image->SetPixel(x, y, {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255});
      }
    }
    meshes.reserve(250);
    const ClipBox scroll{40, 200, 680, 1000};
    for (int i = 0; i < 200; ++i) {
      const float x = static_cast<float>((i * 97) % (kWidth - 120));
      const float y = static_cast<float>((i * 193) % (kHeight - 120));
      const float size = 48.0f + static_cast<float>(i % 5) * 16.0f;
      const Color c = i % 4 == 0 ? Color(1, 1, 1, 0.5f) : Color::White();
      Mesh& m = meshes.emplace_back();
      m.AddQuad({MeshVertex{{x, y, 0}, c, {0, 0}}, MeshVertex{{x, y + size, 0}, c, {0, 1}},
                 MeshVertex{{x + size, y + size, 0}, c, {1, 1}}, MeshVertex{{x + size, y, 0}, c, {1, 0}}});
    }
    text::TextSettings s;
    s.size = 24;
    for (int i = 0; i < 50; ++i) {
      Mesh& m = meshes.emplace_back();
      const float y = static_cast<float>(40 + i * 24);
      const auto r = text::BuildTextMesh("Player " + std::to_string(i) + " 获得金币 x" + std::to_string(i * 37), s,
                                         {20, y, 680, 30}, m);
      atlas = r.atlas;
    }
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      DrawItem item;
      item.mesh = &meshes[i];
      item.texture = i < 200 ? image.get() : atlas.get();
      if (i % 2 == 0) item.clip = scroll;
      items.push_back(item);
    }
  }
};

void BM_PlainFill(benchmark::State& state) {
  auto target = RenderTarget::Create(kWidth, kHeight);
  Rasterizer r(*target);
  for (auto _ : state) {
    r.Clear(Color::White());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);

void BM_UiFrame(benchmark::State& state) {
  Frame frame;
  auto target = RenderTarget::Create(kWidth, kHeight);
  Rasterizer r(*target);
  int triangles = 0;
  for (auto _ : state) {
    r.Clear(Color::White());
    triangles = r.Draw(frame.items);
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
