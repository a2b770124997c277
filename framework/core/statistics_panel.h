#pragma once

#include "engine/core/component.h"

// Measures the frame rate over every 16 frames of real time; the display switch is kept for the overlay.
class StatisticsPanel : public engine::Component {
 public:
  static constexpr int kFramesPerMeasure = 16;

  // The last measured frame rate, rounded up (30 until the first measurement).
  int GetFPS() const;
  void SetFPSVisible(bool visible) { isShowFPS = visible; }
  bool IsFPSVisible() const { return isShowFPS; }
  float fps = 30;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<StatisticsPanel>(); }

 private:
  bool isShowFPS = true;
  int frames_ = 0;
  double lastMeasure_ = 0;
};
