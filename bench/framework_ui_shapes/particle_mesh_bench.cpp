// The mesh the UI particle element rebuilds every frame: 1,000 live particles into the one reused mesh,
// turning and on a 4 x 4 sprite sheet, against the same particles still and without the sheet (the floor:
// four vertices and two triangles each).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/mesh.h"
#include "framework/ui/shapes/particle2ui.h"

namespace {

constexpr int kParticles = 1000;

std::vector<UiParticle> Particles(bool turning) {
  std::vector<UiParticle> out(kParticles);
  for (int i = 0; i < kParticles; ++i) {
    out[i] = UiParticle{{static_cast<float>(i % 40) * 10, static_cast<float>(i / 40) * 10, 0},
                        {1, 1, 1, 0.5f},
                        12,
                        turning ? static_cast<float>(i % 360) : 0,
                        static_cast<float>(i % 100) / 50,
                        2};
  }
  return out;
}

void Run(benchmark::State& state, bool turning, bool sheetOn) {
  const std::vector<UiParticle> particles = Particles(turning);
  UiParticleSheet sheet;
  sheet.enabled = sheetOn;
  sheet.tilesX = sheet.tilesY = 4;
  engine::Mesh mesh;
  for (auto _ : state) {
    mesh.Clear();
    AddParticleQuads(mesh, particles, sheet, {});
    benchmark::DoNotOptimize(mesh.Vertices().data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ParticleMeshTurningOnASheet(benchmark::State& state) {
  Run(state, true, true);
}
BENCHMARK(BM_ParticleMeshTurningOnASheet);

void BM_ParticleMeshStill(benchmark::State& state) {
  Run(state, false, false);
}
BENCHMARK(BM_ParticleMeshStill);

}  // namespace

BENCHMARK_MAIN();
