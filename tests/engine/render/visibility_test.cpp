// Renderers become visible and invisible to cameras at the end of a frame, by a bounds-against-view test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/visibility_handler.h"

namespace {

using engine::Camera;
using engine::Renderer;
using engine::SceneObject;
using engine::Vector3;

using Log = std::vector<std::string>;

// Besides the visibility calls it logs each late update, so a test can see both whether a change
// was raised and when in the frame it came.
class Watcher : public engine::Component, public engine::VisibilityHandler {
 public:
  explicit Watcher(Log* log) : log_(log) {}
  void OnBecameVisible() override { log_->push_back(Owner().Name() + ":visible"); }
  void OnBecameInvisible() override { log_->push_back(Owner().Name() + ":invisible"); }

 protected:
  void OnLateUpdate() override { log_->push_back("late"); }

 private:
  Log* log_;
};

// Each test gets its own engine with a 200 x 100 screen, which gives the cameras an aspect of 2.
class Visibility : public testing::Test {
 protected:
  Visibility() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    config.screenWidth = 200;
    config.screenHeight = 100;
    engine_ = std::make_unique<engine::Engine>(config);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(0.02f);
  }
  // Settings for both projections are filled in, so the flag alone picks the view. With a 90
  // degree field of view the perspective view reaches as far up as the distance and twice as far
  // sideways: 10 and 20 units at depth 10.
  Camera* MakeCamera(bool orthographic) {
    auto* obj = SceneObject::Create("Camera");
    auto* camera = obj->AddComponent<Camera>();
    camera->SetOrthographic(orthographic);
    camera->SetOrthographicSize(5);  // 20 x 10 world units at aspect 2
    camera->SetFieldOfView(90);
    camera->SetNearClip(1);
    camera->SetFarClip(100);
    return camera;
  }
  Renderer* MakeRenderer(const std::string& name, Vector3 at, bool watch = true) {
    auto* obj = SceneObject::Create(name);
    obj->GetTransform().SetPosition(at);
    auto* r = obj->AddComponent<Renderer>();
    // Without a watcher the object logs nothing, which suits tests that only ask IsVisible.
    if (watch) obj->AddComponent<Watcher>(&log);
    return r;
  }
  std::unique_ptr<engine::Engine> engine_;
  Log log;
};

TEST_F(Visibility, TheViewVolumeDecidesWhatIsSeen) {
  struct Case {
    const char* name;
    bool orthographic;
    Vector3 at;
    bool seen;
  };
  // The default bounds reach about half a unit from the centre. At x = 10.4 they start at 9.9,
  // inside the side at 10, while at x = 11 they start at 10.5, outside. At depth 0.6 they extend
  // to 1.1 and so cross the near plane at 1.
  const Case cases[] = {
      {"ortho ahead", true, {0, 0, 10}, true},
      {"ortho behind", true, {0, 0, -10}, false},
      {"ortho beyond far", true, {0, 0, 102}, false},
      {"ortho past the side", true, {11, 0, 10}, false},
      {"ortho overlapping the side", true, {10.4f, 0, 10}, true},
      {"ortho above", true, {0, 5.6f, 10}, false},
      {"ortho near plane crossing", true, {0, 0, 0.6f}, true},
      {"persp ahead", false, {0, 0, 10}, true},
      {"persp wide at distance", false, {15, 0, 10}, true},
      {"persp outside the cone", false, {22, 0, 10}, false},
      {"persp above", false, {0, 12, 10}, false},
      {"persp behind", false, {0, 0, -5}, false},
  };
  for (const auto& c : cases) {
    Camera* camera = MakeCamera(c.orthographic);
    Renderer* r = MakeRenderer("R", c.at, false);
    Step();
    EXPECT_EQ(r->IsVisible(), c.seen) << c.name;
    // Both objects go at once, because a camera left over from one case could see the renderer of
    // the next.
    engine::Object::DestroyImmediate(&camera->Owner());
    engine::Object::DestroyImmediate(&r->Owner());
  }
}

TEST_F(Visibility, ChangesAreRaisedOnceAtTheEndOfTheFrame) {
  MakeCamera(true);
  Renderer* r = MakeRenderer("Card", {0, 0, 10});
  // A new renderer counts as invisible until its first frame has ended.
  EXPECT_FALSE(r->IsVisible());
  Step();
  // Decided after the frame's late update.
  EXPECT_EQ(log, (Log{"late", "Card:visible"}));
  // Two more frames add only late updates, since a state that stays the same is not raised again.
  Step(2);
  EXPECT_EQ(log, (Log{"late", "Card:visible", "late", "late"}));
  log.clear();
  r->GetTransform().SetPosition({0, 0, -10});
  // Moving the renderer does not change the answer at once; the old one holds until the frame
  // ends.
  EXPECT_TRUE(r->IsVisible());
  Step();
  EXPECT_EQ(log, (Log{"late", "Card:invisible"}));
}

TEST_F(Visibility, RotatedCamerasAndRotatedBoundsAreHonoured) {
  Camera* camera = MakeCamera(true);
  // It sits 10 units to the side at depth 0, in front of the near plane at 1, and so is not seen.
  Renderer* r = MakeRenderer("R", {10, 0, 0}, false);
  Step();
  EXPECT_FALSE(r->IsVisible());
  // Turning the camera to face +X brings the renderer into view.
  camera->GetTransform().SetEulerAngles({0, 90, 0});
  Step();
  EXPECT_TRUE(r->IsVisible());
  // A long thin renderer turned into the view from outside it.
  camera->GetTransform().SetEulerAngles({0, 0, 0});
  r->GetTransform().SetPosition({0, 8, 10});
  // The bounds are 8 long in depth but only 0.2 high, so at height 8 they stay above the view's
  // top at 5.
  r->SetBoundsSize({0.2f, 0.2f, 8});
  Step();
  EXPECT_FALSE(r->IsVisible());
  // The quarter turn stands the long side upright, so it now reaches down to 8 - 4 = 4, below the
  // top at 5. This fails if the bounds ignore rotation.
  r->GetTransform().SetEulerAngles({90, 0, 0});
  Step();
  EXPECT_TRUE(r->IsVisible());
}

TEST_F(Visibility, SwitchingThingsOffMakesRenderersInvisible) {
  Camera* camera = MakeCamera(true);
  Renderer* r = MakeRenderer("Card", {0, 0, 10});
  Step();
  log.clear();

  // Switching the component off is treated like leaving the view: the receiver hears of it at the
  // end of the frame.
  r->SetEnabled(false);
  Step();
  EXPECT_EQ(log, (Log{"late", "Card:invisible"}));
  r->SetEnabled(true);
  Step();
  EXPECT_EQ(log.back(), "Card:visible");
  log.clear();

  // The renderer itself is unchanged here; losing the only camera is enough to hide it.
  camera->SetEnabled(false);
  Step();
  EXPECT_EQ(log, (Log{"late", "Card:invisible"}));
  camera->SetEnabled(true);
  Step();
  EXPECT_EQ(log.back(), "Card:visible");
  log.clear();

  // The mask has one bit for each layer, and this one shows every layer except 5.
  camera->SetCullingMask(~(1u << 5));
  r->Owner().SetLayer(5);
  Step();
  EXPECT_EQ(log, (Log{"late", "Card:invisible"}));
  r->Owner().SetLayer(0);
  Step();
  // The return to layer 0 has logged entries of its own, which must not count in the next check.
  log.clear();

  // An inactive object's receivers do not run, so nobody hears it; it is invisible all the same and
  // becomes visible again when it comes back.
  r->Owner().SetActive(false);
  Step();
  // Not even the late update is logged, which shows that the whole object stood still.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(r->IsVisible());
  r->Owner().SetActive(true);
  Step();
  EXPECT_EQ(log, (Log{"late", "Card:visible"}));

  // Destroying the renderer's object raises nothing and leaves nothing behind.
  log.clear();
  engine::Object::Destroy(&r->Owner());
  Step(2);
  // Whether a last late update runs before the object goes is left open, but an invisible call is
  // not accepted.
  EXPECT_TRUE(log.empty() || log == (Log{"late"}));
}

}  // namespace
