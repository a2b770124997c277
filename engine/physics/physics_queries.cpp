/*
 * Answers ray and point queries by testing every collider registered in the PhysicsWorld. Both
 * raycasts share Collect, which tests each 3D shape and sorts the hits by distance, while the 2D
 * point query stops at its first match.
 */
#include "engine/physics/physics_queries.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

namespace engine {

namespace {

struct Entry {
  float distance;
  Vector3 normal;
};

// Slab test in the box's own frame.
std::optional<Entry> HitBox(const Shape3D& box, const Ray& ray) {
  // Undoing the rotation makes the box axis-aligned, so each axis can be tested alone.
  const Quaternion toLocal = box.rotation.Inverse();
  const Vector3 o = toLocal * (ray.origin - box.center);
  const Vector3 d = toLocal * ray.direction;
  const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
  const float half[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
  // Starting at 0 keeps hits behind the origin out. If no axis raises it, the ray starts inside or
  // on the box and `axis` stays -1.
  float enter = 0, leave = kUnlimited;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them, so it misses unless it starts
    // between them; dividing would also blow up.
    if (std::fabs(dir[i]) < 1e-12f) {
      if (origin[i] < -half[i] || origin[i] > half[i]) return std::nullopt;
      continue;
    }
    float t1 = (-half[i] - origin[i]) / dir[i];
    float t2 = (half[i] - origin[i]) / dir[i];
    // The entry face looks against the ray. With half 1, origin -3 and direction 1, t1 is 2 and t2
    // is 4, so the ray enters at 2 with normal -1.
    const float s = t1 < t2 ? -1.0f : 1.0f;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return std::nullopt;
  }
  Vector3 n;
  if (axis == 0) n = {sign, 0, 0};
  if (axis == 1) n = {0, sign, 0};
  if (axis == 2) n = {0, 0, sign};
  return Entry{enter, axis < 0 ? -ray.direction : box.rotation * n};
}

// Solves the quadratic for a direction of unit length. With radius 1 and the origin 3 before the
// center, b is -3, c is 8 and disc is 1, so t is 2.
std::optional<Entry> HitSphere(const Shape3D& sphere, const Ray& ray) {
  const Vector3 m = ray.origin - sphere.center;
  const float b = Vector3::Dot(m, ray.direction);
  const float c = Vector3::Dot(m, m) - sphere.radius * sphere.radius;
  // Starting inside or on the surface counts as a hit at distance 0, facing back along the ray.
  if (c <= 0) return Entry{0, -ray.direction};
  if (b > 0) return std::nullopt;
  const float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  const float t = -b - std::sqrt(disc);
  return Entry{t, (ray.At(t) - sphere.center).Normalized()};
}

std::vector<RaycastHit> Collect(Engine& engine, const Ray& ray, float maxDistance) {
  std::vector<RaycastHit> hits;
  for (const Handle<Collider>& h : PhysicsWorld::Of(engine).Colliders()) {
    Collider* c = h.Get();
    if (!c) continue;
    const Shape3D shape = c->WorldShape();
    const auto entry = shape.kind == Shape3D::Kind::kBox ? HitBox(shape, ray) : HitSphere(shape, ray);
    if (!entry || entry->distance > maxDistance) continue;
    hits.push_back({h, ray.At(entry->distance), entry->normal, entry->distance});
  }
  // Stable, so hits at equal distance keep the world's collider order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool Contains(const Shape2D& s, Vector2 p) {
  const Vector2 d = p - s.center;
  if (s.kind == Shape2D::Kind::kCircle) return Vector2::Dot(d, d) <= s.radius * s.radius;
  // Turns the point by the negative angle, into the box's own axes. Points on an edge count as
  // inside.
  const float a = -s.angleDegrees * 3.14159265358979f / 180.0f;
  const float x = d.x * std::cos(a) - d.y * std::sin(a);
  const float y = d.x * std::sin(a) + d.y * std::cos(a);
  return std::fabs(x) <= s.halfExtents.x && std::fabs(y) <= s.halfExtents.y;
}

}  // namespace

RaycastHit Raycast(Engine& engine, const Ray& ray, float maxDistance) {
  std::vector<RaycastHit> hits = Collect(engine, ray, maxDistance);
  return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<RaycastHit> RaycastAll(Engine& engine, const Ray& ray, float maxDistance) {
  return Collect(engine, ray, maxDistance);
}

RaycastHit2D OverlapPoint2D(Engine& engine, Vector2 point) {
  const auto& colliders = PhysicsWorld::Of(engine).Colliders2D();
  // Walks backwards, so where colliders overlap the last one in the world's list wins.
  for (auto it = colliders.rbegin(); it != colliders.rend(); ++it) {
    Collider2D* c = it->Get();
    if (c && Contains(c->WorldShape(), point)) return {*it, point};
  }
  return {};
}

}  // namespace engine
