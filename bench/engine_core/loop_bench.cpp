// Frame loop costs with 10,000 components: per update hook, and per routine resumed each frame.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

// Each benchmark builds its own engine, fills it through the scene API and takes an untimed step
// before the timed ones, so start-up work stays out of the figures. The hook and routine costs
// come from timing whole steps and dividing by the number of components or routines. The handle
// check steps nothing and times the lookup alone.
class Ticker : public engine::Component {
 public:
  int ticks = 0;

 protected:
  void OnUpdate() override { ++ticks; }
};

class Idle : public engine::Component {};

engine::EngineConfig Config() {
  engine::EngineConfig c;
  c.paths = {};
  c.persistentSettings = false;
  c.fixedDelta = 1000;  // keeps fixed steps out of the figures
  return c;
}

void BM_UpdateHook(benchmark::State& state) {
  engine::Engine engine(Config());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine::SceneObject::Create("t")->AddComponent<Ticker>();
  engine.GetLoop().Step(0.016f);  // starts them all
  for (auto _ : state) engine.GetLoop().Step(0.016f);
  state.SetItemsProcessed(state.iterations() * n);
  // Inverting the rate gives seconds per update: a 200 us step over 10,000 components reads 2e-8,
  // which is 20 ns.
  state.counters["ns_per_update"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateHook)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The loop has no exit, so a routine suspends once per pass and is there to resume in the next
// frame. The pointer is kept across suspensions, so the int must outlive the stepping.
engine::Routine EveryFrame(int* counter) {
  while (true) {
    ++*counter;
    co_await engine::NextFrame{};
  }
}

void BM_NextFrameRoutines(benchmark::State& state) {
  engine::Engine engine(Config());
  const int n = static_cast<int>(state.range(0));
  int counter = 0;
  engine::SceneObject* obj = engine::SceneObject::Create("r");
  // One owner for all routines, so the figure is the resume cost, not the update walk.
  auto* owner = obj->AddComponent<Idle>();
  for (int i = 0; i < n; ++i) owner->StartRoutine(EveryFrame(&counter));
  engine.GetLoop().Step(0.016f);
  for (auto _ : state) engine.GetLoop().Step(0.016f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_resume"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NextFrameRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HandleCheck(benchmark::State& state) {
  engine::Engine engine(Config());
  engine::Handle<engine::SceneObject> h(engine::SceneObject::Create("h"));
  // The object stays alive throughout, so this times the successful lookup.
  for (auto _ : state) benchmark::DoNotOptimize(h.Get());
}
BENCHMARK(BM_HandleCheck);

}  // namespace

BENCHMARK_MAIN();
