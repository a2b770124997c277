#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

// Measures the frame rate over every 16 frames of real time and, while shown, draws it ("FPS:30.0", red,
// size 30) in the screen rectangle 10, 30 (from the top left), 300 x 50, on an overlay above all other UI.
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
  void OnDisable() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<StatisticsPanel>(); }

 private:
  void ShowLabel();

  bool isShowFPS = true;
  // The overlay object with the label; made when first shown.
  engine::Handle<engine::SceneObject> overlay_;
  float shown_ = -1;
  int frames_ = 0;
  double lastMeasure_ = 0;
};
