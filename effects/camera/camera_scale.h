#pragma once

#include <memory>

#include "engine/core/component.h"

// Fits its camera to the screen's aspect ratio. So far a marker the scene switch relies on (every main
// camera gets one); the fitting itself joins it with the rest of the camera helpers.
class CameraScale : public engine::Component {
 public:
  CameraScale() = default;
  CameraScale(const CameraScale&) = default;

  float SIZEMAX = 0;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CameraScale>(); }
};
