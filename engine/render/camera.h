// A camera's view volume: it looks along its object's forward axis (+Z) with +Y up, either orthographic
// (a box of half-height `OrthographicSize`) or perspective (vertical field of view in degrees), between
// the near and far planes. The aspect ratio is the screen's unless set. Only layers in the culling mask
// are seen. Nothing is rasterized here: cameras decide what is visible.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;

// A half-line in world space; the direction has unit length.
struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};
  Vector3 At(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera&) = default;

  bool IsOrthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClip() const { return near_; }
  void SetNearClip(float d) { near_ = d; }
  float FarClip() const { return far_; }
  void SetFarClip(float d) { far_ = d; }
  // Width over height; the screen's when not set (<= 0).
  float Aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  std::uint32_t CullingMask() const { return cullingMask_; }
  void SetCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
  bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }

  // True when the world-space box [min, max] is at least partly inside the view volume.
  bool SeesBounds(Vector3 min, Vector3 max) const;

  // Conversions. Screen points are pixels from the bottom left of the screen; viewport points run 0..1
  // across the view; in both, z is the distance along the camera's forward axis. A world point at or
  // behind a perspective camera's eye has no screen point: x and y come back as NaN and z as the distance.
  float PixelWidth() const;
  float PixelHeight() const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the screen point (x, y; z is ignored).
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  // The first enabled camera on an active object tagged "MainCamera", in scene order; null when none.
  static Camera* Main(Engine& engine);
  static constexpr std::string_view kMainTag = "MainCamera";

 protected:
  void OnEnable() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Camera>(); }

 private:
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  float aspect_ = 0;
  std::uint32_t cullingMask_ = 0xffffffffu;
};

}  // namespace engine
