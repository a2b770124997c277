// Rays through boxes (turned and scaled) and spheres, and points in 2D boxes and circles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_queries.h"

namespace {

using engine::Quaternion;
using engine::Ray;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Builds a fresh engine for each test, so objects made in one test can't be hit by the rays of
// another.
class Queries : public testing::Test {
 protected:
  Queries() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
  }
  // Create takes no engine, yet the queries on engine_ find the object. The returned pointer is a
  // plain one that the tests never free.
  SceneObject* Make(const std::string& name, Vector3 at) {
    auto* obj = SceneObject::Create(name);
    obj->GetTransform().SetPosition(at);
    return obj;
  }
  std::string Hit(Vector3 origin, Vector3 direction, float max = engine::kUnlimited) {
    const engine::RaycastHit hit = engine::Raycast(*engine_, Ray{origin, direction.Normalized()}, max);
    if (!hit.collider) return "none";
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.3f", hit.distance);
    return hit.collider->Owner().Name() + "@" + distance;
  }
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(Queries, RaysMeetBoxesAndSpheresAtTheirSurface) {
  // A box 2 deep centred at z = 10 has its near face at 9.
  Make("Box", {0, 0, 10})->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  SceneObject* turned = Make("Turned", {10, 0, 10});
  // Turned 45 degrees, the box points an edge at the ray: 10 - 1.414 = 8.586, where an unturned
  // box would give 9.
  turned->GetTransform().SetRotation(Quaternion::FromEuler({0, 45, 0}));
  turned->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  SceneObject* scaled = Make("Scaled", {-10, 0, 10});
  // No size is set, so this rests on the default edge of 1: scaled by 4 along z it reaches 2 from
  // its centre, and 10 - 2 = 8.
  scaled->GetTransform().SetLocalScale({1, 1, 4});
  scaled->AddComponent<engine::BoxCollider>();
  // The ball spans y from 8 to 12, so a ray at y = 10 meets it at 10 - 2 = 8, and one at 12.5
  // passes over it.
  Make("Ball", {0, 10, 10})->AddComponent<engine::SphereCollider>()->SetRadius(2);

  struct Case {
    Vector3 origin, direction;
    float max;
    const char* expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, engine::kUnlimited, "Box@9.000"},
      {{0, 0, 0}, {0, 0, 1}, 8.5f, "none"},               // beyond the limit
      {{0, 0, 0}, {0, 0, -1}, engine::kUnlimited, "none"},  // behind the ray
      {{0, 0, 10}, {1, 0, 0}, engine::kUnlimited, "Box@0.000"},  // starting inside
      {{10, 0, 0}, {0, 0, 1}, engine::kUnlimited, "Turned@8.586"},  // the corner, sqrt(2) in front
      {{-10, 0, 0}, {0, 0, 1}, engine::kUnlimited, "Scaled@8.000"},
      {{0, 10, 0}, {0, 0, 1}, engine::kUnlimited, "Ball@8.000"},
      {{0, 12.5f, 0}, {0, 0, 1}, engine::kUnlimited, "none"},
      {{5, 5, 0}, {0, 0, 1}, engine::kUnlimited, "none"},
  };
  // The failure message prints the origin only; cases that start at the same point are told apart
  // by the expected text.
  for (const Case& c : cases) {
    EXPECT_EQ(Hit(c.origin, c.direction, c.max), c.expected)
        << c.origin.x << "," << c.origin.y << "," << c.origin.z;
  }
}

TEST_F(Queries, AllHitsComeNearestFirstAndStoppedCollidersAreNotHit) {
  // Created in the order far, near, middle, so a result in creation order would fail the check
  // below.
  SceneObject* far = Make("Far", {0, 0, 30});
  far->AddComponent<engine::BoxCollider>();
  Make("Near", {0, 0, 10})->AddComponent<engine::BoxCollider>();
  SceneObject* mid = Make("Mid", {0, 0, 20});
  auto* midCollider = mid->AddComponent<engine::SphereCollider>();
  midCollider->SetRadius(1);
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  std::string order;
  for (const auto& h : engine::RaycastAll(*engine_, ray)) order += h.collider->Owner().Name() + " ";
  EXPECT_EQ(order, "Near Mid Far ");
  // Two ways to stop a collider: disabling the component itself, and deactivating the object that
  // owns it. Only Near is left to hit.
  midCollider->SetEnabled(false);
  far->SetActive(false);
  EXPECT_EQ(engine::RaycastAll(*engine_, ray).size(), 1u);
}

TEST_F(Queries, PointsFindTheTopmostTwoDimensionalCollider) {
  SceneObject* card = Make("Card", {0, 0, 0});
  // A 2 x 2 box turned by 45 degrees. The point (0.9, 0.9) lies 1.273 from the centre along one of
  // the box's own axes, past its half size of 1, though both its coordinates are below 1.
  card->GetTransform().SetRotation(Quaternion::FromEuler({0, 0, 45}));
  card->AddComponent<engine::BoxCollider2D>()->SetSize({2, 2});
  // Coin covers x from 2 to 4 and Over from 2.5 to 4.5. So 2.2 is in Coin alone, while 3.2 is in
  // both and must go to Over, which was made second.
  Make("Coin", {3, 0, 0})->AddComponent<engine::CircleCollider2D>()->SetRadius(1);
  Make("Over", {3.5f, 0, 0})->AddComponent<engine::CircleCollider2D>()->SetRadius(1);
  struct Case {
    Vector2 point;
    const char* expected;
  } cases[] = {
      {{0, 0}, "Card"},      {{0, 1.3f}, "Card"},  // the turned box's corner reaches up to sqrt(2)
      {{0.9f, 0.9f}, "none"},  // outside the turned box, inside the unturned one
      {{2.2f, 0}, "Coin"},   {{3.2f, 0}, "Over"},  // the later of two overlapping is on top
      {{10, 10}, "none"},
  };
  for (const Case& c : cases) {
    const engine::RaycastHit2D hit = engine::OverlapPoint2D(*engine_, c.point);
    EXPECT_EQ(hit.collider ? hit.collider->Owner().Name() : "none", c.expected) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
