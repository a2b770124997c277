// The root of a UI hierarchy: it places its own rectangle so that the UI below fills the screen.
//
// Overlay mode (or camera mode without a camera): one layout unit is `ScaleFactor()` screen pixels and
// world coordinates are screen pixels, origin at the bottom left. Camera mode: the canvas stands in front
// of its camera at the plane distance, facing it, sized to fill its view. The scale factor comes from a
// ScreenFit on the same object, else from the canvas's own setting. Canvases draw in sort order, camera
// canvases before overlays; the hit test goes the other way.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace engine {

class CloneMap;
class LayoutRect;

class Canvas : public Component {
 public:
  enum class Mode { kOverlay, kCamera };

  Canvas() = default;
  Canvas(const Canvas&) = default;

  Mode GetMode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }
  Camera* GetCamera() const { return camera_.Get(); }
  void SetCamera(Camera* camera) { camera_ = camera; }
  float PlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d);
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = order; }
  // The ScreenFit's factor when the object has one, else the canvas's own (default 1).
  float ScaleFactor() const;
  void SetScaleFactor(float factor);

  // The camera that sees this canvas: null in overlay mode, and in camera mode without a live camera.
  Camera* ViewCamera() const;
  // Places the rectangle for the current screen; the layout pass does it every frame.
  void Fit();
  // An active canvas above this one: then this one is laid out and drawn as part of that one.
  bool IsNested() const;
  LayoutRect& Rect() const;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Canvas>(); }
  void RemapReferences(const CloneMap& map) override;

 private:
  Mode mode_ = Mode::kOverlay;
  Handle<Camera> camera_;
  float planeDistance_ = 100;
  int sortOrder_ = 0;
  float scaleFactor_ = 1;
};

// How a canvas scales with the screen: a constant number of pixels per unit, or the screen measured against
// a reference size, blending the width ratio (match 0) and the height ratio (match 1) in log space so that
// a screen twice as wide and half as high keeps the scale at match 0.5.
class ScreenFit : public Component {
 public:
  enum class Mode { kConstantPixels, kScaleWithScreen };

  ScreenFit() = default;
  ScreenFit(const ScreenFit&) = default;

  Mode GetMode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  void SetPixelsPerUnit(float factor);
  Vector2 ReferenceSize() const { return reference_; }
  void SetReferenceSize(Vector2 size);
  // 0 = fit the width, 1 = fit the height; clamped to 0..1.
  float Match() const { return match_; }
  void SetMatch(float match);

  float ScaleFor(int screenWidth, int screenHeight) const;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<ScreenFit>(); }

 private:
  Mode mode_ = Mode::kConstantPixels;
  float pixelsPerUnit_ = 1;
  Vector2 reference_{800, 600};
  float match_ = 0;
};

}  // namespace engine
