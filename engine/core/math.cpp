/*
 * Implements the quaternion operations that convert angles or rotate vectors. Callers see degrees,
 * and the constants below convert to and from radians for the trigonometric functions.
 */
#include "engine/core/math.h"

#include <numbers>

namespace engine {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// fmod keeps the sign, so -90 stays -90 and then becomes 270.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Values a rounding step below 360 read better as 0.
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::FromEuler(Vector3 d) {
  // Applied to a vector: Z first, then X, then Y.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 Quaternion::ToEuler() const {
  // Inverse of FromEuler for q = Ry * Rx * Rz.
  float sinX = 2.0f * (w * x - y * z);
  float ex, ey, ez;
  // With X near 90 or -90 degrees, Y and Z turn about the same axis and can't be told apart. Y
  // takes the combined turn and Z becomes 0: (90, 30, 10) comes back as (90, 20, 0).
  if (std::fabs(sinX) >= 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg * -1.0f;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRadToDeg;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
  }
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  // Expands q * v * inverse(q) into two cross products, which holds only for a unit quaternion.
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  // A length near zero gives the identity instead of a division by it.
  if (l < 1e-12f) return {};
  return {x / l, y / l, z / l, w / l};
}

}  // namespace engine
