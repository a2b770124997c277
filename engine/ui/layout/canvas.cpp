/*
 * Fits root canvases to the screen or to a camera's view, and works out how many pixels one layout
 * unit covers. Enabling a canvas registers it with the layout system and calls Fit, which sizes
 * the rectangle in layout units and then places and scales the transform to cover the view. An
 * enabled ScreenFit on the same object overrides the canvas's own scale factor.
 */
#include "engine/ui/layout/canvas.h"

#include <cmath>

#include "engine/core/clone_map.h"
#include "engine/core/engine.h"
#include "engine/core/finite.h"
#include "engine/render/camera.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Writes only what differs, so an idle canvas leaves its transform's version (and everything that
// watches it) alone.
void Place(Transform& t, Vector3 position, Quaternion rotation, float scale) {
  if (t.Position() != position) t.SetPosition(position);
  if (t.Rotation() != rotation) t.SetRotation(rotation);
  Vector3 parentScale{1, 1, 1};
  if (Transform* p = t.Parent()) parentScale = p->LossyScale();
  auto div = [](float a, float b) { return b != 0 ? a / b : a; };
  // Dividing by the parent's scale makes the world scale come out as asked: scale 2 under a parent
  // of scale 4 gives a local 0.5. A zero parent scale leaves the value undivided.
  const Vector3 local{div(scale, parentScale.x), div(scale, parentScale.y), div(scale, parentScale.z)};
  if (t.LocalScale() != local) t.SetLocalScale(local);
}
}  // namespace

void Canvas::SetPlaneDistance(float d) {
  planeDistance_ = CheckFinite(d, "SetPlaneDistance", Owner().Name());
}

void Canvas::SetScaleFactor(float factor) {
  CheckFinite(factor, "SetScaleFactor", Owner().Name());
  // Zero and negative factors keep the old value, because Fit divides by the scale.
  scaleFactor_ = factor > 0 ? factor : scaleFactor_;
}

float Canvas::ScaleFactor() const {
  if (const ScreenFit* fit = GetComponent<ScreenFit>(); fit && fit->IsActiveAndEnabled()) {
    const Screen& screen = GetEngine().GetScreen();
    return fit->ScaleFor(screen.Width(), screen.Height());
  }
  return scaleFactor_;
}

Camera* Canvas::ViewCamera() const {
  if (mode_ != Mode::kCamera) return nullptr;
  Camera* camera = camera_.Get();
  // Null also stands for a dead or disabled camera, and Fit then places the canvas as an overlay.
  return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
}

LayoutRect& Canvas::Rect() const {
  LayoutRect* rect = GetComponent<LayoutRect>();
  // Adds the missing rectangle even though the method is const, so callers can rely on getting
  // one.
  if (!rect) rect = Owner().AddComponent<LayoutRect>();
  return *rect;
}

void Canvas::OnCreate() {
  Rect();
}

void Canvas::OnEnable() {
  LayoutSystem::Of(GetEngine()).AddCanvas(*this);
  Fit();
}

void Canvas::RemapReferences(const CloneMap& map) {
  camera_ = map.Map(camera_);
}

bool Canvas::IsNested() const {
  for (Transform* p = GetTransform().Parent(); p; p = p->Parent()) {
    // Only enabled ancestors count; under a disabled canvas this one fits itself to the screen.
    if (Canvas* c = p->Owner().GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return true;
  }
  return false;
}

void Canvas::Fit() {
  // A canvas inside another is laid out by its parent like any rectangle.
  if (IsNested()) return;
  const Screen& screen = GetEngine().GetScreen();
  const float width = static_cast<float>(screen.Width());
  const float height = static_cast<float>(screen.Height());
  const float scale = ScaleFactor();
  LayoutRect& rect = Rect();
  // The transform is placed at the centre of the view below, so the pivot must be central for the
  // rectangle to cover it evenly.
  if (rect.Pivot() != Vector2{0.5f, 0.5f}) rect.SetPivot({0.5f, 0.5f});
  if (rect.AnchorLow() != rect.AnchorHigh()) rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.SetSize({width / scale, height / scale});

  Transform& t = GetTransform();
  if (Camera* camera = ViewCamera()) {
    const Transform& eye = camera->GetTransform();
    const float d = planeDistance_;
    const float viewHeight = camera->IsOrthographic()
                                 ? 2 * camera->OrthographicSize()
                                 : 2 * d * std::tan(camera->FieldOfView() * kDegToRad / 2);
    // The scale cancels the division in the rectangle's size. With orthographic size 5, screen
    // height 1000 and scale 2, the rectangle is 500 units high and each unit is 10 * 2 / 1000 =
    // 0.02, which fills the view height of 10.
    const float unitsPerLayoutUnit = height > 0 ? viewHeight * scale / height : 1;
    Place(t, eye.Position() + eye.Rotation() * Vector3{0, 0, d}, eye.Rotation(), unitsPerLayoutUnit);
  } else {
    Place(t, {width / 2, height / 2, 0}, Quaternion{}, scale);
  }
}

void ScreenFit::SetPixelsPerUnit(float factor) {
  CheckFinite(factor, "SetPixelsPerUnit", Owner().Name());
  if (factor > 0) pixelsPerUnit_ = factor;
}

void ScreenFit::SetReferenceSize(Vector2 size) {
  CheckFinite(size, "SetReferenceSize", Owner().Name());
  // Both sides must be positive, since ScaleFor divides by them and takes logarithms.
  if (size.x > 0 && size.y > 0) reference_ = size;
}

void ScreenFit::SetMatch(float match) {
  CheckFinite(match, "SetMatch", Owner().Name());
  match_ = match < 0 ? 0 : match > 1 ? 1 : match;
}

float ScreenFit::ScaleFor(int screenWidth, int screenHeight) const {
  if (mode_ == Mode::kConstantPixels) return pixelsPerUnit_;
  if (screenWidth <= 0 || screenHeight <= 0) return 1;
  const double byWidth = std::log2(screenWidth / static_cast<double>(reference_.x));
  const double byHeight = std::log2(screenHeight / static_cast<double>(reference_.y));
  // Blending logarithms lets opposite ratios cancel. With reference 800x600, screen 1600x300 and
  // match 0.5, the logs 1 and -1 blend to 0 and the scale is 1, where averaging 2 and 0.5 would
  // give 1.25.
  return static_cast<float>(std::exp2(byWidth + (byHeight - byWidth) * match_));
}

}  // namespace engine
