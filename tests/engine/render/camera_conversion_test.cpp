// Cameras convert between world, screen and viewport points both ways, and find the main camera.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

// Puts an unrotated camera at z = -10, looking along +z, so the depth of a world point is its z
// plus 10.
class CameraConversionTest : public EngineTest {
 protected:
  CameraConversionTest() {
    eye = SceneObject::Create("Eye");
    camera = eye->AddComponent<Camera>();
    eye->GetTransform().SetPosition({0, 0, -10});
  }
  SceneObject* eye;
  Camera* camera;
};

TEST_F(CameraConversionTest, OrthographicCameraMapsWorldUnitsToPixels) {
  camera->SetOrthographic(true);
  // The size is half the visible height: 10 units fill 720 pixels, or 72 pixels a unit. One unit
  // right of the centre is therefore 640 + 72 = 712.
  camera->SetOrthographicSize(5);
  EXPECT_EQ(camera->WorldToScreenPoint({0, 0, 0}), (Vector3{640, 360, 10}));
  EXPECT_EQ(camera->WorldToScreenPoint({1, 0, 0}).x, 712);
  // y = 5 is the top edge, which is 1 in viewport terms, and the depth is 3 + 10 = 13.
  EXPECT_EQ(camera->WorldToViewportPoint({0, 5, 3}), (Vector3{0.5f, 1, 13}));
  const Ray ray = camera->ScreenPointToRay({712, 360, 0});
  EXPECT_EQ(ray.direction, (Vector3{0, 0, 1}));
  EXPECT_NEAR(ray.origin.x, 1, 1e-5f);
}

TEST_F(CameraConversionTest, ConversionsRoundTripForBothProjections) {
  // The turn keeps the view off the world axes, so swapped or dropped axes can't cancel out on the
  // way back.
  eye->GetTransform().SetEulerAngles({0, 30, 0});
  for (bool ortho : {true, false}) {
    camera->SetOrthographic(ortho);
    // All three points stay in front of the turned eye, as the perspective pass needs.
    for (Vector3 world : {Vector3{0, 0, 0}, Vector3{3, -2, 5}, Vector3{-4, 1, 20}}) {
      const Vector3 screen = camera->WorldToScreenPoint(world);
      // The z of the screen point carries the depth, without which a pixel would name a whole line
      // of world points.
      const Vector3 back = camera->ScreenToWorldPoint(screen);
      EXPECT_NEAR(back.x, world.x, 1e-3f) << ortho;
      EXPECT_NEAR(back.y, world.y, 1e-3f) << ortho;
      EXPECT_NEAR(back.z, world.z, 1e-3f) << ortho;
      const Vector3 viewport = camera->ScreenToViewportPoint(screen);
      EXPECT_NEAR(camera->ViewportToScreenPoint(viewport).x, screen.x, 1e-3f);
      // The screen ray passes through the point.
      const Ray ray = camera->ScreenPointToRay(screen);
      const Vector3 to = world - ray.origin;
      // Takes away the part of the offset that runs along the ray, leaving the distance from the
      // ray to the point. This relies on a direction of unit length.
      const Vector3 off = to - ray.direction * Vector3::Dot(to, ray.direction);
      EXPECT_NEAR(off.Length(), 0, 1e-3f) << ortho;
    }
  }
}

TEST_F(CameraConversionTest, PerspectivePointsBehindTheEyeHaveNoScreenPoint) {
  camera->SetOrthographic(false);
  const Vector3 behind = camera->WorldToScreenPoint({0, 0, -20});
  EXPECT_TRUE(std::isnan(behind.x));
  // The depth stays signed: -20 is 10 behind the eye at -10.
  EXPECT_EQ(behind.z, -10);
}

TEST_F(CameraConversionTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(*engine_), nullptr);
  SceneObject* second = SceneObject::Create("Second");
  auto* other = second->AddComponent<Camera>();
  // Tagged before the eye but created after it, so the eye winning shows that the order of tagging
  // doesn't decide.
  second->SetTag("MainCamera");
  eye->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(*engine_), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::Main(*engine_), other);
  second->SetActive(false);
  EXPECT_EQ(Camera::Main(*engine_), nullptr);
}

}  // namespace
}  // namespace engine::testing
