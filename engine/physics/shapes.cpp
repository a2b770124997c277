/*
 * Tests boxes, spheres and circles for overlap and works out their axis-aligned bounds. Overlaps
 * picks a test from the two kinds; boxes are first turned into a centre, axes and half sizes, the
 * form that the separating-axis, closest-point and bounds code shares. No state is kept between
 * calls.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Slack for rounding in world units, and also the length below which a cross product counts as
// zero.
constexpr float kEpsilon = 1e-5f;

struct Box3 {
  Vector3 center;
  Vector3 axis[3];
  float half[3];
};

Box3 ToBox(const Shape3D& s) {
  Box3 b;
  b.center = s.center;
  b.axis[0] = s.rotation * Vector3{1, 0, 0};
  b.axis[1] = s.rotation * Vector3{0, 1, 0};
  b.axis[2] = s.rotation * Vector3{0, 0, 1};
  // Made positive because a mirrored scale could give a negative half size, which would shrink the
  // reach in Projected and hand std::clamp a low bound above its high one.
  b.half[0] = std::fabs(s.halfExtents.x);
  b.half[1] = std::fabs(s.halfExtents.y);
  b.half[2] = std::fabs(s.halfExtents.z);
  return b;
}

// How far the box reaches from its centre along a unit axis. Half sizes 2 and 1, turned 45 degrees
// about Z, reach 2 * 0.707 + 1 * 0.707, about 2.12, along X.
float Projected(const Box3& b, Vector3 axis) {
  return b.half[0] * std::fabs(Vector3::Dot(b.axis[0], axis)) +
         b.half[1] * std::fabs(Vector3::Dot(b.axis[1], axis)) +
         b.half[2] * std::fabs(Vector3::Dot(b.axis[2], axis));
}

// Separating axes: the three faces of each box and the nine edge crossings.
bool BoxBox(const Box3& a, const Box3& b) {
  const Vector3 d = b.center - a.center;
  auto separated = [&](Vector3 axis) {
    const float length = axis.Length();
    if (length < kEpsilon) return false;  // parallel edges: covered by the face axes
    // Crossings of slanted edges are shorter than 1; at unit length kEpsilon means the same
    // distance on every axis.
    axis = axis / length;
    return std::fabs(Vector3::Dot(d, axis)) > Projected(a, axis) + Projected(b, axis) + kEpsilon;
  };
  // A gap on one axis proves the boxes apart; they overlap only when all 15 axes fail to show one.
  for (const auto& axis : a.axis)
    if (separated(axis)) return false;
  for (const auto& axis : b.axis)
    if (separated(axis)) return false;
  for (const auto& x : a.axis) {
    for (const auto& y : b.axis) {
      if (separated(Vector3::Cross(x, y))) return false;
    }
  }
  return true;
}

// Clamping the centre's offset along each box axis gives the box point nearest to it. With half
// size 1 at the origin and a sphere of radius 2 at x = 3, that point is x = 1 at distance 2, which
// counts as touching. A centre inside the box gives distance 0.
bool SphereBox(const Shape3D& sphere, const Box3& b) {
  const Vector3 d = sphere.center - b.center;
  Vector3 closest = b.center;
  for (int i = 0; i < 3; ++i) {
    const float along = std::clamp(Vector3::Dot(d, b.axis[i]), -b.half[i], b.half[i]);
    closest += b.axis[i] * along;
  }
  return Vector3::Distance(closest, sphere.center) <= sphere.radius + kEpsilon;
}

struct Box2 {
  Vector2 center;
  Vector2 axis[2];
  float half[2];
};

Box2 ToBox(const Shape2D& s) {
  const float radians = s.angleDegrees * 3.14159265358979f / 180.0f;
  Box2 b;
  b.center = s.center;
  b.axis[0] = {std::cos(radians), std::sin(radians)};
  // The first axis turned a quarter turn further: at 90 degrees the two are (0, 1) and (-1, 0).
  b.axis[1] = {-std::sin(radians), std::cos(radians)};
  b.half[0] = std::fabs(s.halfExtents.x);
  b.half[1] = std::fabs(s.halfExtents.y);
  return b;
}

float Projected(const Box2& b, Vector2 axis) {
  return b.half[0] * std::fabs(Vector2::Dot(b.axis[0], axis)) +
         b.half[1] * std::fabs(Vector2::Dot(b.axis[1], axis));
}

// In 2D the face directions of both boxes are enough, and they are already unit length.
bool BoxBox(const Box2& a, const Box2& b) {
  const Vector2 d = b.center - a.center;
  for (const Box2* box : {&a, &b}) {
    for (const auto& axis : box->axis) {
      if (std::fabs(Vector2::Dot(d, axis)) > Projected(a, axis) + Projected(b, axis) + kEpsilon) return false;
    }
  }
  return true;
}

bool CircleBox(const Shape2D& circle, const Box2& b) {
  const Vector2 d = circle.center - b.center;
  Vector2 closest = b.center;
  for (int i = 0; i < 2; ++i) {
    const float along = std::clamp(Vector2::Dot(d, b.axis[i]), -b.half[i], b.half[i]);
    closest += b.axis[i] * along;
  }
  return (closest - circle.center).Length() <= circle.radius + kEpsilon;
}
}  // namespace

bool Overlaps(const Shape3D& a, const Shape3D& b) {
  using K = Shape3D::Kind;
  if (a.kind == K::kSphere && b.kind == K::kSphere) {
    return Vector3::Distance(a.center, b.center) <= a.radius + b.radius + kEpsilon;
  }
  // The other shape must be a box here, as the case of two spheres has returned.
  if (a.kind == K::kSphere) return SphereBox(a, ToBox(b));
  if (b.kind == K::kSphere) return SphereBox(b, ToBox(a));
  return BoxBox(ToBox(a), ToBox(b));
}

bool Overlaps(const Shape2D& a, const Shape2D& b) {
  using K = Shape2D::Kind;
  if (a.kind == K::kCircle && b.kind == K::kCircle) {
    return (a.center - b.center).Length() <= a.radius + b.radius + kEpsilon;
  }
  if (a.kind == K::kCircle) return CircleBox(a, ToBox(b));
  if (b.kind == K::kCircle) return CircleBox(b, ToBox(a));
  return BoxBox(ToBox(a), ToBox(b));
}

void Bounds(const Shape3D& s, Vector3& min, Vector3& max) {
  Vector3 extent{s.radius, s.radius, s.radius};
  if (s.kind == Shape3D::Kind::kBox) {
    const Box3 b = ToBox(s);
    // A turned box needs more room than its half sizes: a square of half size 1 at 45 degrees
    // reaches about 1.41 each way.
    extent = {Projected(b, {1, 0, 0}), Projected(b, {0, 1, 0}), Projected(b, {0, 0, 1})};
  }
  min = s.center - extent;
  max = s.center + extent;
}

void Bounds(const Shape2D& s, Vector2& min, Vector2& max) {
  Vector2 extent{s.radius, s.radius};
  if (s.kind == Shape2D::Kind::kBox) {
    const Box2 b = ToBox(s);
    extent = {Projected(b, {1, 0}), Projected(b, {0, 1})};
  }
  min = s.center - extent;
  max = s.center + extent;
}

}  // namespace engine
