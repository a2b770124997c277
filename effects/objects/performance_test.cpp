/*
 * Times how fast the rasterizer takes draws of one mesh and hands the score to a Lua callback.
 * StartTest sets the state; while it is 1, OnUpdate runs one MeasureFrame per update. The draw and
 * time totals grow from frame to frame, so TestScore is an average over them and not the last
 * frame's value.
 */
#include "effects/objects/performance_test.h"

#include <algorithm>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_context.h"

namespace {
// A unit square of two triangles that share the diagonal from corner 0 to corner 2; texture
// coordinates equal the positions.
std::shared_ptr<engine::Mesh> Quad() {
  auto quad = std::make_shared<engine::Mesh>();
  quad->AddVertex({0, 0, 0}, engine::Color::White(), {0, 0});
  quad->AddVertex({1, 0, 0}, engine::Color::White(), {1, 0});
  quad->AddVertex({1, 1, 0}, engine::Color::White(), {1, 1});
  quad->AddVertex({0, 1, 0}, engine::Color::White(), {0, 1});
  quad->AddTriangle(0, 1, 2);
  quad->AddTriangle(0, 2, 3);
  return quad;
}
constexpr int kBatch = 100;
constexpr int kMaxBatches = 1000;
constexpr double kFrameBudgetMs = 16;
}  // namespace

PerformanceTest::PerformanceTest() : mesh(Quad()) {}

// The copy shares mesh and material but starts idle, with zero totals and no callback, and makes
// its own scratch target when it first measures.
PerformanceTest::PerformanceTest(const PerformanceTest& other)
    : engine::Component(other), mesh(other.mesh), mat(other.mat), sampleFrameNum(other.sampleFrameNum) {}

void PerformanceTest::StartTest(bridge::LuaFunction f, int frames) {
  sampleFrameNum = frames;
  _State = 1;
  // An empty f leaves an earlier callback in place, and that one is then called at the end of this
  // run.
  if (f) {
    finishCallBack.Dispose();
    finishCallBack = std::move(f);
  }
}

void PerformanceTest::MeasureFrame() {
  engine::RenderContext& context = engine::RenderContext::Of(GetEngine());
  if (!scratch_) scratch_ = engine::RenderTarget::Create(16, 16);
  engine::Rasterizer rasterizer(*scratch_, &context.Shaders());
  engine::DrawItem item;
  item.mesh = mesh.get();
  item.material = mat.get();
  // Far outside the target, as the draws sit far behind the camera: what is measured is the cost of
  // submitting and clipping, not of filling pixels.
  item.transform = engine::Affine2::Translation(0, -10000);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double sum = 0;
  int batches = 0;
  // The batch cap ends the loop where the clock hardly moves, as with a null mesh, whose batches
  // are counted though nothing is drawn. One frame therefore adds at most 100 * 1000 = 100000
  // draws.
  while (sum <= kFrameBudgetMs && batches < kMaxBatches) {
    if (item.mesh) {
      for (int i = 0; i < kBatch; ++i) rasterizer.Draw(item);
    }
    ++batches;
    sum += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  _TotalDrawTimes += kBatch * batches;
  _TotalDrawMillisecods += std::max(sum, kMinFrameMilliseconds);
  TestScore = static_cast<float>(_TotalDrawTimes / _TotalDrawMillisecods);
  ++_FrameCount;
}

void PerformanceTest::OnUpdate() {
  if (_State != 1) return;
  MeasureFrame();
  // The comparison is strict: a fresh component asked for 10 frames measures 11, since a count of
  // 10 is not yet past 10.
  if (_FrameCount > sampleFrameNum) {
    // Cleared before the call, so that a StartTest made inside the callback keeps the state it
    // sets.
    _State = 0;
    // Taken out first: the callback may start another test, which sets a new one.
    bridge::LuaFunction f = std::move(finishCallBack);
    finishCallBack = bridge::LuaFunction();
    f.Call(TestScore);
    f.Dispose();
  }
}
