#pragma once

#include <memory>

#include "engine/core/component.h"

namespace engine {
class Camera;
}

// Fits a camera designed for a 640 x 1136 portrait screen to the real screen: an orthographic camera
// grows its size as the screen gets narrower than the design, a perspective one keeps the design's
// horizontal view. Portrait only: on a landscape screen the size formula is applied as it stands.
class CameraScale : public engine::Component {
 public:
  CameraScale() = default;
  CameraScale(const CameraScale&) = default;

  // Orthographic size := SIZEMAX scaled by how far the screen ratio lies between the design ratio and
  // maxRate, plus 5.
  void SetSize();
  // Disabled: the field of view becomes f. Enabled: f is remembered and the vertical view is widened so
  // the horizontal view of the design screen stays.
  void SetFOV(float f);
  void ChangeSize(float s);

  float standardWidth = 640;
  float standardHeight = 1136;
  float maxRate = 0.46182266f;
  float SIZEMAX = 0.7f;
  float fieldOfView = 60;
  float standardRate = 0;

 protected:
  void OnEnable() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CameraScale>(); }
  engine::Camera* OwnCamera() const;
  // The screen's width over height; the design ratio for a screen with no height yet.
  float ScreenRatio() const;
  // The ratio the size follows, and the design's own value of it.
  virtual float FitRatio() const { return ScreenRatio(); }
  virtual float DesignRatio() const { return standardWidth / standardHeight; }
  // The field of view an enabled fitting gives the camera for a design field of view `f`.
  virtual float FittedFieldOfView(float f) const;
};

// The same fitting for the other axis: the size follows height over width, and the field of view keeps
// the design's vertical view, widened by 5 degrees.
class CameraScaleHeight : public CameraScale {
 public:
  CameraScaleHeight() { SIZEMAX = 2; }
  CameraScaleHeight(const CameraScaleHeight&) = default;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CameraScaleHeight>(); }
  // The screen's height over width.
  float FitRatio() const override;
  float DesignRatio() const override { return standardHeight / standardWidth; }
  float FittedFieldOfView(float f) const override;
};
