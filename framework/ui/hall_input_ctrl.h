// Tilt parallax of the lobby: groups of elements drift with the accelerometer, deeper groups further.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

// One layer: its elements, its speeds and depth rate, the axis signs, and the smoothed tilt (tempPos:
// horizontal in y, vertical in x) and target position (uiPos) carried between frames.
struct UIConfig {
  std::vector<engine::Handle<engine::Transform>> uis;
  float speedX = 0;
  float speedY = 0;
  float rate = 1;
  engine::Vector3 dir{1, 1, 1};
  engine::Vector3 tempPos;
  engine::Vector3 uiPos;
  bool operator==(const UIConfig&) const = default;
};

class HallInputCtrl : public engine::Component {
 public:
  // Share of the distance to the target taken per frame: 0.2 for the tilt smoothing.
  static constexpr float kTiltSmoothing = 0.2f;

  std::vector<UIConfig> uiConfigs;
  bool start = false;
  float sensitivity = 15;

 protected:
  void OnCreate() override;
  void OnStart() override { start = true; }
  void OnLateUpdate() override;
};

}  // namespace CorvaneFramework
