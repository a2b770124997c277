// Scripts add a camera and a renderer with bounds and see visibility follow at the end of frames.
#include <gtest/gtest.h>

#include <string>

#include "bridge/binder.h"
#include "engine/render/visibility_handler.h"
#include "tests/bridge/engine_fixture.h"

namespace {

// It is a component and a visibility receiver at once, and keeps the calls in order as text that a
// script can read.
class Eye : public engine::Component, public engine::VisibilityHandler {
 public:
  void OnBecameVisible() override { log += "visible;"; }
  void OnBecameInvisible() override { log += "invisible;"; }
  std::string log;
};

class VisibilityScripts : public bridge_test::EngineLuaTest {
 protected:
  // The type must be registered before a script can name Test.Eye in AddComponent.
  VisibilityScripts() {
    bridge::Binder binder(*state_);
    binder.Class<Eye, engine::Component>("Test.Eye").ReadOnlyField("log", &Eye::log);
  }
};

TEST_F(VisibilityScripts, ACameraAndARendererFromScripts) {
  // An orthographic size of 2 shows heights from -2 to 2. The card at height 5 is 1 tall and
  // reaches down only to 4.5.
  Run(R"(
    local cam = Engine.SceneObject('Camera'):AddComponent(Engine.Render.Camera)
    cam.orthographic = true; cam.orthographicSize = 2; cam.aspect = 1; cam.farClipPlane = 50
    card = Engine.SceneObject('Card'); eye = card:AddComponent(Test.Eye)
    card.transform.position = Engine.Vector3(0, 5, 10)
    r = card:AddComponent(Engine.Render.Renderer); r.boundsSize = Engine.Vector3(1, 1, 1)
  )");
  Step();
  EXPECT_EQ(Run("return tostring(r.isVisible) .. ' ' .. eye.log"), "false ");
  // Taller bounds reach into the view.
  Run("r.boundsSize = Engine.Vector3(1, 6.5, 1)");
  // The new bounds reach down to 5 - 3.25 = 1.75, inside the view, but visibility changes only
  // when a frame ends.
  EXPECT_EQ(Run("return tostring(r.isVisible)"), "false");
  Step();
  EXPECT_EQ(Run("return tostring(r.isVisible) .. ' ' .. eye.log"), "true visible;");
  // Depth 60 lies beyond the far plane at 50.
  Run("card.transform.position = Engine.Vector3(0, 0, 60)");
  Step();
  EXPECT_EQ(Run("return eye.log"), "visible;invisible;");
}

}  // namespace
