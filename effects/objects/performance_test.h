// A drawing benchmark reported to Lua: for a number of frames it draws a mesh in batches of 100 for
// about 16 ms a frame and reports draws per millisecond. Time is measured in double milliseconds with a
// floor, so a machine too fast for the clock still gets a finite score.
#pragma once

#include <cstdint>
#include <memory>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_target.h"

class PerformanceTest : public engine::Component {
 public:
  PerformanceTest();
  PerformanceTest(const PerformanceTest& other);

  // Starts measuring `frames` frames; f (when set) is called once with the score, in the frame whose
  // measurement takes the count past `frames`. Starting again while running keeps the totals gathered so far.
  void StartTest(bridge::LuaFunction f, int frames);

  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Material> mat;
  bridge::LuaFunction finishCallBack;
  float TestScore = 0;
  int _TotalDrawTimes = 0;
  double _TotalDrawMillisecods = 0;
  int sampleFrameNum = 10;
  int _State = 0;
  int _FrameCount = 0;

  // The smallest time one frame's batches count for.
  static constexpr double kMinFrameMilliseconds = 0.001;

 protected:
  void OnUpdate() override;
  void OnDestroy() override { finishCallBack.Dispose(); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<PerformanceTest>(); }

 private:
  void MeasureFrame();
  std::shared_ptr<engine::RenderTarget> scratch_;
};
