// World-space shapes of colliders and the overlap tests between them. Boxes are oriented (rotation and
// scale of the transform honoured); spheres and circles scale by the largest axis of the scale.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Shape3D {
  enum class Kind { kBox, kSphere };
  Kind kind = Kind::kBox;
  Vector3 center;
  Vector3 halfExtents;  // boxes, along the box's own axes
  Quaternion rotation;  // boxes
  float radius = 0;     // spheres
};

struct Shape2D {
  enum class Kind { kBox, kCircle };
  Kind kind = Kind::kBox;
  Vector2 center;
  Vector2 halfExtents;
  float angleDegrees = 0;  // boxes, about Z
  float radius = 0;        // circles
};

// Touching counts as overlapping, so a contact does not flicker on a shared face.
bool Overlaps(const Shape3D& a, const Shape3D& b);
bool Overlaps(const Shape2D& a, const Shape2D& b);

// Axis-aligned world bounds, for contact points.
void Bounds(const Shape3D& s, Vector3& min, Vector3& max);
void Bounds(const Shape2D& s, Vector2& min, Vector2& max);

}  // namespace engine
