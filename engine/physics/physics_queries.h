// Queries against the running colliders of an engine: rays through the 3D colliders and points in the 2D
// ones. Triggers are hit like solid colliders; layers are not filtered (every query uses them all).
#pragma once

#include <limits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"

namespace engine {

class Engine;

struct RaycastHit {
  Handle<Collider> collider;  // null: nothing was hit
  Vector3 point;
  Vector3 normal;
  float distance = 0;
};

struct RaycastHit2D {
  Handle<Collider2D> collider;  // null: nothing was hit
  Vector2 point;
};

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// The nearest hit along the ray within maxDistance (an empty hit when none); a ray starting inside a
// collider hits it at distance 0.
RaycastHit Raycast(Engine& engine, const Ray& ray, float maxDistance = kUnlimited);
// Every collider the ray meets within maxDistance, nearest first.
std::vector<RaycastHit> RaycastAll(Engine& engine, const Ray& ray, float maxDistance = kUnlimited);
// The 2D collider under a world point: the last started one when several overlap there, as the one on top.
RaycastHit2D OverlapPoint2D(Engine& engine, Vector2 point);

}  // namespace engine
