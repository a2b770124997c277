/*
 * Adjusts the camera on the same object to the screen's shape, through its orthographic size or
 * its field of view. OnEnable picks the path by projection, and scripts can call SetSize, SetFOV
 * or ChangeSize later. CameraScaleHeight reuses this flow and changes only the virtual ratio and
 * field-of-view steps. The camera is looked up on each call, and without one no camera is changed.
 */
#include "effects/camera/camera_scale.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

engine::Camera* CameraScale::OwnCamera() const { return GetComponent<engine::Camera>(); }

float CameraScale::ScreenRatio() const {
  const engine::Screen& screen = GetEngine().GetScreen();
  // Only a zero height is guarded; every other screen, landscape included, goes through the formula.
  if (screen.Height() == 0) return standardWidth / standardHeight;
  return static_cast<float>(screen.Width()) / static_cast<float>(screen.Height());
}

void CameraScale::OnEnable() {
  engine::Camera* camera = OwnCamera();
  if (!camera) return;
  if (camera->IsOrthographic()) {
    SetSize();
  } else {
    SetFOV(camera->FieldOfView());
  }
}

void CameraScale::SetSize() {
  standardRate = DesignRatio();
  engine::Camera* camera = OwnCamera();
  if (!camera) return;
  // A screen at the design ratio gives size 5; one at maxRate gives SIZEMAX + 5, which is 5.7 by
  // default. Narrower screens go on beyond that, as nothing is clamped.
  const float size = SIZEMAX * ((FitRatio() - standardRate) / (maxRate - standardRate)) + 5;
  camera->SetOrthographicSize(size);
}

void CameraScale::SetFOV(float f) {
  engine::Camera* camera = OwnCamera();
  // While disabled, f goes to the camera unfitted and fieldOfView keeps its earlier value.
  if (!IsEnabled()) {
    if (camera) camera->SetFieldOfView(f);
    return;
  }
  fieldOfView = f;
  if (camera) camera->SetFieldOfView(FittedFieldOfView(f));
}

float CameraScale::FittedFieldOfView(float f) const {
  const float inverseRatio = 1.0f / ScreenRatio();
  // For f = 60 on a 720 x 1600 screen: 0.577 * 0.563 / 0.45 = 0.723, so the result is about 71.7
  // degrees.
  const float half = std::tan(f * kDegToRad / 2) * (standardWidth / standardHeight) * inverseRatio;
  return 2 * std::atan(half) * kRadToDeg;
}

void CameraScale::ChangeSize(float s) {
  SIZEMAX = s;
  SetSize();
}

float CameraScaleHeight::FitRatio() const {
  const engine::Screen& screen = GetEngine().GetScreen();
  // The mirror of the width fitting's guard: only a zero width falls back to the design ratio.
  if (screen.Width() == 0) return standardHeight / standardWidth;
  return static_cast<float>(screen.Height()) / static_cast<float>(screen.Width());
}

float CameraScaleHeight::FittedFieldOfView(float f) const {
  // At the design ratio the two ratios cancel out, so 60 gives 65.
  const float half = std::tan(f * kDegToRad / 2) * (standardHeight / standardWidth) / FitRatio();
  return 2 * std::atan(half) * kRadToDeg + 5;
}
