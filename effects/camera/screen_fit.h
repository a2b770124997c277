// Screen-ratio helpers beside the camera fitting: particle effects stretched for the real screen, and
// the screen area of a scroll view that shaders of 3D models and effects clip to.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"

namespace engine {
class Engine;
}  // namespace engine

namespace effects {
// The device's largest supported resolution (the last one listed), else the current screen size.
void DeviceScreenSize(engine::Engine& engine, float& width, float& height);
}  // namespace effects

class ScaleParticles : public engine::Component {
 public:
  ScaleParticles() = default;
  ScaleParticles(const ScaleParticles&) = default;

  bool calcFactorReversal = false;
  bool isSupportParentScale = false;
  float screenW = 0;
  float screenH = 0;

 protected:
  void OnStart() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ScaleParticles>(); }
};

class ScrollViewModelAndEffectsClip : public engine::Component {
 public:
  ScrollViewModelAndEffectsClip() = default;
  ScrollViewModelAndEffectsClip(const ScrollViewModelAndEffectsClip&) = default;

  void SetCameraAndCalcArea(engine::Camera* cam);

  engine::Handle<engine::Camera> camera;
  engine::Handle<engine::SceneObject> leftTop, rightTop, leftBot, rightBot;
  float minX = 0, maxX = 1, minY = 0, maxY = 1;
  float screenWidth = 0, screenHeight = 0;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ScrollViewModelAndEffectsClip>(); }
};
