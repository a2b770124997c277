// Text widgets on a 720x1280 screen:
// - LinkImageText.UpdateText of 500 characters with 20 quad tags (and a link) against the same characters
//   without tags: placing the images must not rescan the text from its start for every tag;
// - RichText.AppendText of a 2,000-character mixed paragraph against measuring the same text once: the
//   append measures every line piece as it grows, so it costs a multiple of one measure, never a power.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ui_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/loop.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/ui/link_image_text.h"
#include "framework/ui/rich_text.h"

namespace {

using namespace engine;

SceneObject& Panel(const std::string& name) {
  SceneObject* root = SceneObject::Create("Canvas");
  root->AddComponent<Canvas>();
  SceneObject* o = SceneObject::Create(name, &root->GetTransform());
  o->AddComponent<LayoutRect>()->SetSizeBeyondAnchors({600, 1000});
  return *o;
}

std::string ChatLine(bool tags) {
  const std::string quad = "<quad name=Emoji_smile size=24 width=1 frameCount=4 col=2 row=2 />";
  std::string s;
  for (int i = 0; s.size() < 500; ++i) {
    s += "words 中文 ";
    if (tags && i % 2 == 0 && i < 40) s += quad;
  }
  return s;
}

void UpdateLink(benchmark::State& state, bool tags) {
  Engine engine(corvane_bench::PortraitConfig());
  auto* text = Panel("Chat").AddComponent<CorvaneFramework::LinkImageText>();
  const std::string line = ChatLine(tags) + "<a href=shop>shop</a>";
  engine.GetLoop().Step(0.0625f);
  for (auto _ : state) {
    text->UpdateText(line);
    benchmark::DoNotOptimize(text->GetMesh().VertexCount());
  }
}
void BM_LinkTextUpdateWith20QuadTags(benchmark::State& state) { UpdateLink(state, true); }
void BM_LinkTextUpdateWithoutTags(benchmark::State& state) { UpdateLink(state, false); }
BENCHMARK(BM_LinkTextUpdateWith20QuadTags)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkTextUpdateWithoutTags)->Unit(benchmark::kMicrosecond);

std::string Paragraph() {
  std::string s;
  while (s.size() < 2000) s += "plain text <color=#FF8800>coloured</color> 中文字 <size=30><u>big</u></size> ";
  return s;
}

void BM_RichTextAppendParagraph(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  const std::string paragraph = Paragraph();
  for (auto _ : state) {
    state.PauseTiming();
    SceneObject& panel = Panel("Para");
    auto* rich = panel.AddComponent<CorvaneFramework::RichText>();
    state.ResumeTiming();
    rich->AppendText(paragraph);
    state.PauseTiming();
    Object::DestroyImmediate(&panel.GetTransform().Parent()->Owner());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RichTextAppendParagraph)->Unit(benchmark::kMillisecond);

void BM_MeasureParagraphOnce(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  auto* text = Panel("Probe").AddComponent<Text>();
  const std::string paragraph = Paragraph();
  for (auto _ : state) benchmark::DoNotOptimize(text->Measure(paragraph).width);
}
BENCHMARK(BM_MeasureParagraphOnce)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
