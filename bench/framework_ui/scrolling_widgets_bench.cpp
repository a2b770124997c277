// The scrolling widgets' frame cost: a fling through a recycling table of 10,000 items against one of 100
// and against a container of 5 static children (ns, C++ heap allocations and cell copies per frame, with a
// Lua filler); the variable-height table near its end against near its start; and a list view's removal
// at the front against at the back (allocations per started move once the tween pool is warm).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/counting_allocator.h"
#include "bench/support/ui_fixture.h"
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"
#include "framework/ui/list/list_view.h"
#include "framework/ui/table/different_heights_table_view.h"
#include "framework/ui/table/table_view.h"

namespace {
using namespace engine;
using CorvaneFramework::DifferentHeightsTableView;
using CorvaneFramework::ListView;
using CorvaneFramework::RecyclingTable;
using CorvaneFramework::TableView;

using corvane_bench::Child;

constexpr float kDt = 1.0f / 64;  // about 1/60 s, exact in binary

// A 300x500 view with "Viewport/Content" and a scroller, a 100x100 inactive template.
struct View {
  explicit View(Engine& engine) {
    SceneObject* root = SceneObject::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    view = Child(canvas->Rect(), "View", {300, 500}, {0.5f, 0.5f}, {0.5f, 0.5f});
    LayoutRect* viewport = Child(*view, "Viewport", {300, 500});
    content = Child(*viewport, "Content", {300, 500});
    scroller = view->Owner().AddComponent<Scroller>();
    scroller->SetContent(content);
    scroller->SetViewport(viewport);
    scroller->SetHorizontal(false);
    scroller->SetMovement(Scroller::Movement::kFree);
    templ = Child(canvas->Rect(), "Cell", {100, 100});
    templ->Owner().SetActive(false);
    (void)engine;
  }
  LayoutRect* view;
  LayoutRect* content;
  Scroller* scroller;
  LayoutRect* templ;
};

// The filler a game would have: it touches the cell and the index.
bridge::LuaFunction Filler(bridge::LuaState& lua) {
  {
    bridge::Binder binder(lua);
    bridge::RegisterEngineBindings(binder);
  }
  lua.DoString("filled = 0 function Fill(cell, index, last) filled = filled + index end");
  return lua.GetFunction("Fill");
}

// One frame per iteration: the content glides 40 units down the list, wrapping to the start after 9,000,
// so every kind covers the same distance. Range 0 is the item count (0: five static children, no table).
void BM_TableFling(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  bridge::LuaState lua;
  View v(engine);
  const int count = static_cast<int>(state.range(0));
  RecyclingTable* table = nullptr;
  if (count == 0) {
    v.content->SetSize({300, 10000});
    for (int i = 0; i < 5; ++i) Child(*v.content, "Static", {100, 100})->SetAnchoredPosition({0, -100.0f * i});
  } else {
    table = state.range(1) ? static_cast<RecyclingTable*>(v.view->Owner().AddComponent<DifferentHeightsTableView>())
                           : v.view->Owner().AddComponent<TableView>();
    if (auto* heights = dynamic_cast<DifferentHeightsTableView*>(table)) {
      heights->SetHeightList(std::vector<float>(static_cast<std::size_t>(count), 100.0f));
    }
    table->InitTableView(&v.templ->Owner(), count, Filler(lua));
  }
  // Near the end (range 2) the glide runs over the last 9,000 units instead of the first.
  const float base = state.range(2) ? 100.0f * count - 9500 : 0;
  for (int i = 0; i < 16; ++i) engine.GetLoop().Step(kDt);
  const int childrenBefore = v.content->GetTransform().ChildCount();
  float y = 0;
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    y += 40;
    if (y > 9000) y = 40;
    v.content->SetAnchoredPosition({0, base + y});
    corvane_bench::ResetAllocations();
    corvane_bench::CountHere(true);
    engine.GetLoop().Step(kDt);
    corvane_bench::CountHere(false);
    allocations += corvane_bench::Allocations();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["clones"] = v.content->GetTransform().ChildCount() - childrenBefore;
  state.counters["items"] = count;
}
// items, variable heights, near the end
BENCHMARK(BM_TableFling)
    ->Args({0, 0, 0})
    ->Args({100, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 1, 1})
    ->Iterations(600);

// RemoveItem at the front (every later item starts a move) or at the back, refilled to 1,000 items.
void BM_ListRemove(benchmark::State& state) {
  Engine engine(corvane_bench::PortraitConfig());
  View v(engine);
  v.scroller->SetMovement(Scroller::Movement::kClamped);
  auto* list = v.view->Owner().AddComponent<ListView>();
  auto add = [&] {
    LayoutRect* item = Child(*v.view, "Item", {200, 50});
    list->AddItem(item->Owner(), false);
  };
  for (int i = 0; i < 1000; ++i) add();
  Tweens::Of(engine).Reserve(2000);
  const bool front = state.range(0) == 0;
  uint64_t allocations = 0, moves = 0;
  for (auto _ : state) {
    const std::size_t after = front ? list->Items().size() - 1 : 0;
    corvane_bench::ResetAllocations();
    corvane_bench::CountHere(true);
    list->RemoveItem(front ? 0 : static_cast<int>(list->Items().size()) - 1);
    corvane_bench::CountHere(false);
    allocations += corvane_bench::Allocations();
    moves += after;
    state.PauseTiming();
    add();
    engine.GetLoop().Step(1.0f);  // the moves finish and the removed item goes
    state.ResumeTiming();
  }
  state.counters["allocs/move"] = moves ? static_cast<double>(allocations) / static_cast<double>(moves) : 0;
  state.counters["allocs/remove"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListRemove)->Arg(0)->Arg(1)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
