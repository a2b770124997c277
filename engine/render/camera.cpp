#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/visibility_system.h"

namespace engine {

float Camera::Aspect() const {
  if (aspect_ > 0) return aspect_;
  const Screen& screen = GetEngine().GetScreen();
  return screen.Height() > 0 ? static_cast<float>(screen.Width()) / static_cast<float>(screen.Height())
                             : 1.0f;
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
  if (allOutside([this](Vector3 c) { return c.z < near_; })) return false;
  if (allOutside([this](Vector3 c) { return c.z > far_; })) return false;
  if (orthographic_) {
    if (allOutside([&](Vector3 c) { return c.x > halfWidth; })) return false;
    if (allOutside([&](Vector3 c) { return c.x < -halfWidth; })) return false;
    if (allOutside([&](Vector3 c) { return c.y > halfHeight; })) return false;
    if (allOutside([&](Vector3 c) { return c.y < -halfHeight; })) return false;
  } else {
    if (allOutside([&](Vector3 c) { return c.x > c.z * tanX; })) return false;
    if (allOutside([&](Vector3 c) { return c.x < -c.z * tanX; })) return false;
    if (allOutside([&](Vector3 c) { return c.y > c.z * tanY; })) return false;
    if (allOutside([&](Vector3 c) { return c.y < -c.z * tanY; })) return false;
  }
  return true;
}

}  // namespace engine
