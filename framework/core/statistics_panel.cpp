#include "framework/core/statistics_panel.h"

#include <cmath>

#include "engine/core/engine.h"

void StatisticsPanel::OnCreate() {
  lastMeasure_ = GetEngine().GetTime().RealSinceStart();
}

void StatisticsPanel::OnUpdate() {
  if (++frames_ < kFramesPerMeasure) return;
  const double now = GetEngine().GetTime().RealSinceStart();
  const double elapsed = now - lastMeasure_;
  if (elapsed > 0) fps = static_cast<float>(kFramesPerMeasure / elapsed);
  frames_ = 0;
  lastMeasure_ = now;
}

int StatisticsPanel::GetFPS() const {
  return static_cast<int>(std::ceil(fps));
}
