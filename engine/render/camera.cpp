/*
 * Converts points between world, viewport and screen space, builds rays through the view, picks
 * the main camera and tests boxes against the view volume. Conversions meet in viewport space,
 * where 0 to 1 spans the view and z is the distance in front of the camera; the screen methods
 * only scale x and y by the pixel size. The projection formulas appear forwards, inverted and
 * again in SeesBounds, so a change to one must be carried to the others.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/render/visibility_system.h"

namespace engine {

float Camera::Aspect() const {
  // A positive value set on the camera wins over the screen's shape; a screen of no height falls
  // back to 1 to avoid dividing by zero.
  if (aspect_ > 0) return aspect_;
  const Screen& screen = GetEngine().GetScreen();
  return screen.Height() > 0 ? static_cast<float>(screen.Width()) / static_cast<float>(screen.Height())
                             : 1.0f;
}

float Camera::PixelWidth() const {
  return static_cast<float>(GetEngine().GetScreen().Width());
}
float Camera::PixelHeight() const {
  return static_cast<float>(GetEngine().GetScreen().Height());
}

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform& t = GetTransform();
  // Only position and rotation are undone, so scaling the camera's object does not zoom the view.
  const Vector3 local = t.Rotation().Inverse() * (world - t.Position());
  const float aspect = Aspect();
  if (orthographic_) {
    const float halfHeight = orthographicSize_;
    const float halfWidth = orthographicSize_ * aspect;
    // The size is half the view's height: with size 5 and aspect 2 the view is 20 wide, so local x
    // = 5 gives 0.75.
    return {0.5f + local.x / (2 * halfWidth), 0.5f + local.y / (2 * halfHeight), local.z};
  }
  // At or behind the eye the division would fail or mirror the point. NaN makes range tests on x
  // and y false, while z still tells the depth.
  if (local.z <= 0) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, local.z};
  }
  // The field of view is the full vertical angle. At 90 degrees tanY is 1, so at depth 10 the view
  // reaches 10 up, and local y = 5 gives 0.75.
  const float tanY = std::tan(fieldOfView_ * kDegToRad / 2);
  const float tanX = tanY * aspect;
  return {0.5f + local.x / (2 * local.z * tanX), 0.5f + local.y / (2 * local.z * tanY), local.z};
}

// v.z must carry the wanted depth; in perspective a depth of 0 gives the camera's own position
// whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const float aspect = Aspect();
  Vector3 local;
  if (orthographic_) {
    local = {(v.x - 0.5f) * 2 * orthographicSize_ * aspect, (v.y - 0.5f) * 2 * orthographicSize_, v.z};
  } else {
    const float tanY = std::tan(fieldOfView_ * kDegToRad / 2);
    const float tanX = tanY * aspect;
    local = {(v.x - 0.5f) * 2 * v.z * tanX, (v.y - 0.5f) * 2 * v.z * tanY, v.z};
  }
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  const float w = PixelWidth(), h = PixelHeight();
  return {w > 0 ? s.x / w : 0, h > 0 ? s.y / h : 0, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * PixelWidth(), v.y * PixelHeight(), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// The ray starts on the near plane, so what lies closer to the camera is not met. Orthographic
// rays are parallel, while perspective ones spread from the eye and need a near distance above 0
// to have a direction.
Ray Camera::ViewportPointToRay(Vector3 v) const {
  const Vector3 onNear = ViewportToWorldPoint({v.x, v.y, near_});
  if (orthographic_) return {onNear, GetTransform().Rotation() * Vector3{0, 0, 1}};
  return {onNear, (onNear - GetTransform().Position()).Normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// Takes the first usable camera in the order the tagged objects are found, and returns null when
// there is none.
Camera* Camera::Main(Engine& engine) {
  for (SceneObject* o : SceneObject::FindAllWithTagIn(engine, kMainTag)) {
    for (Camera* c : o->GetComponents<Camera>()) {
      if (c->IsActiveAndEnabled() && !c->IsDestroyPending()) return c;
    }
  }
  return nullptr;
}

void Camera::OnEnable() {
  VisibilitySystem::Of(GetEngine()).Add(*this);
}

bool Camera::SeesBounds(Vector3 min, Vector3 max) const {
  const Transform& t = GetTransform();
  const Quaternion toLocal = t.Rotation().Inverse();
  const Vector3 eye = t.Position();
  Vector3 corners[8];
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose min or max per axis: i = 5 takes max x, min y and max z.
    const Vector3 p{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    corners[i] = toLocal * (p - eye);
  }
  const float aspect = Aspect();
  const float halfHeight = orthographicSize_;
  const float halfWidth = orthographicSize_ * aspect;
  const float tanY = std::tan(fieldOfView_ * 3.14159265358979f / 360.0f);
  const float tanX = tanY * aspect;
  // The box is out of view when all its corners lie beyond one face of the view volume; boxes that
  // only pass near an edge of the volume count as seen, as culling usually does.
  auto allOutside = [&corners](auto outside) {
    for (const auto& c : corners) {
      if (!outside(c)) return false;
    }
    return true;
  };
  // All corners must be beyond the same face; a box with corners off to the left and others off to
  // the right may still cross the view.
  if (allOutside([this](Vector3 c) { return c.z < near_; })) return false;
  if (allOutside([this](Vector3 c) { return c.z > far_; })) return false;
  if (orthographic_) {
    if (allOutside([&](Vector3 c) { return c.x > halfWidth; })) return false;
    if (allOutside([&](Vector3 c) { return c.x < -halfWidth; })) return false;
    if (allOutside([&](Vector3 c) { return c.y > halfHeight; })) return false;
    if (allOutside([&](Vector3 c) { return c.y < -halfHeight; })) return false;
  } else {
    // The side faces pass through the eye, so the limit grows with depth: with tanX = 1 it is 10
    // at depth 10.
    if (allOutside([&](Vector3 c) { return c.x > c.z * tanX; })) return false;
    if (allOutside([&](Vector3 c) { return c.x < -c.z * tanX; })) return false;
    if (allOutside([&](Vector3 c) { return c.y > c.z * tanY; })) return false;
    if (allOutside([&](Vector3 c) { return c.y < -c.z * tanY; })) return false;
  }
  return true;
}

}  // namespace engine
