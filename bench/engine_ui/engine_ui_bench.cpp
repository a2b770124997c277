// The engine UI's hot paths: the layout pass over an idle canvas of 5,000 rectangles against an empty
// frame, 10,000 running tweens per frame (and heap allocations per started tween once the pool is warm),
// and a fling on a scroll container over 10,000 children against one over 10.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/counting_allocator.h"
#include "bench/support/ui_fixture.h"
#include "engine/core/engine.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/layout/layout_system.h"
#include "engine/ui/scroll/scroller.h"

namespace {
using namespace engine;
using corvane_bench::Child;

// 5,000 rectangles in rows of 50 under columns, all laid out once; then frames in which nothing changes.
void BM_IdleCanvasFrame(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  const int count = static_cast<int>(state.range(0));
  if (count > 0) {
    SceneObject* root = SceneObject::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    for (int panel = 0; panel < count / 50; ++panel) {
      LayoutRect* p = Child(canvas->Rect(), "Panel", {700, 0});
      p->Owner().AddComponent<Column>();
      p->Owner().AddComponent<FitToContent>()->SetFitsHeight(true);
      for (int i = 0; i < 49; ++i) Child(*p, "Item", {100, 20});
    }
  }
  engine.GetLoop().Step(0.0625f);
  const auto runs = LayoutSystem::Of(engine).ControllerRuns();
  if (state.range(1)) {
    // The layout pass alone: what the frame's layout phase costs.
    for (auto _ : state) LayoutSystem::Of(engine).Run();
  } else {
    // The whole frame, whose walk over every component's (empty) update hooks is the loop's, not layout's.
    for (auto _ : state) engine.GetLoop().Step(0.0625f);
  }
  state.counters["rects"] = count;
  state.counters["controller runs while idle"] =
      static_cast<double>(LayoutSystem::Of(engine).ControllerRuns() - runs);
}
BENCHMARK(BM_IdleCanvasFrame)->Args({0, 0})->Args({5000, 0})->Args({0, 1})->Args({5000, 1});

// 10,000 local moves running at once; each iteration is one tween pass.
void BM_RunningTweens(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  Tweens& tweens = Tweens::Of(engine);
  const int count = static_cast<int>(state.range(0));
  std::vector<SceneObject*> objects;
  for (int i = 0; i < count; ++i) objects.push_back(SceneObject::Create("Mover"));
  for (SceneObject* o : objects) tweens.MoveLocal(o->GetTransform(), {100, 200, 0}, 1e9f);
  engine.GetLoop().Step(0.0625f);
  for (auto _ : state) tweens.Update();
  state.counters["ns per tween"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningTweens)->Arg(10000);

// Starting tweens once the pool has room for them all: the heap allocations each start makes.
void BM_StartTweenWarmPool(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  Tweens& tweens = Tweens::Of(engine);
  SceneObject* o = SceneObject::Create("Mover");
  LayoutRect* rect = o->AddComponent<LayoutRect>();
  tweens.Reserve(64);
  uint64_t started = 0;
  corvane_bench::ResetAllocations();
  for (auto _ : state) {
    corvane_bench::CountHere(true);
    for (int i = 0; i < 32; ++i) {
      tweens.MoveLocal(o->GetTransform(), {1, 2, 3}, 1);
      ShakeSettings s;
      tweens.Shake(o->GetTransform(), TransformChannel::kPosition, s);
      tweens.MoveAnchored(*rect, {4, 5}, 1);
    }
    corvane_bench::CountHere(false);
    started += 96;
    state.PauseTiming();
    tweens.KillAll();
    state.ResumeTiming();
  }
  state.counters["started"] = static_cast<double>(started);
  state.counters["allocations"] = static_cast<double>(corvane_bench::Allocations());
}
BENCHMARK(BM_StartTweenWarmPool);

// A fling: a vertical scroller whose content holds N children, gliding on inertia every frame.
void BM_FlingFrame(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  SceneObject* root = SceneObject::Create("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  LayoutRect* view = Child(canvas->Rect(), "View", {400, 400});
  view->Owner().AddComponent<ClipRect>();
  const int count = static_cast<int>(state.range(0));
  LayoutRect* content = Child(*view, "Content", {400, 30.0f * count});
  for (int i = 0; i < count; ++i) {
    LayoutRect* item = Child(*content, "Item", {400, 30});
    item->SetAnchoredPosition({0, -30.0f * i});
  }
  auto* scroller = view->Owner().AddComponent<Scroller>();
  scroller->SetContent(content);
  scroller->SetHorizontal(false);
  scroller->SetMovement(Scroller::Movement::kFree);
  scroller->SetDecelerationRate(1);
  engine.GetLoop().Step(0.0625f);
  const bool fling = state.range(1) != 0;
  for (auto _ : state) {
    // Far from either end, so every frame glides; without the fling it is the same frame at rest.
    content->SetAnchoredPosition({0, 15.0f * count});
    if (fling) scroller->SetVelocity({0, 100});
    engine.GetLoop().Step(0.0625f);
  }
  state.counters["children"] = count;
}
BENCHMARK(BM_FlingFrame)->Args({10, 1})->Args({10000, 1})->Args({10, 0})->Args({10000, 0});

}  // namespace

BENCHMARK_MAIN();
