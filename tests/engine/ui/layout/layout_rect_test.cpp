// Rectangles in their parents: anchored positions, sizes, corners and screen points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/render/camera.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

using LayoutRectTest = UiTest;

TEST_F(LayoutRectTest, ChildAnchoredTopLeftKeepsItsPlaceWhenTheParentChanges) {
  struct Case {
    const char* what;
    std::function<void(LayoutRect&)> change;
  } cases[] = {
      {"resize", [](LayoutRect& p) { p.SetSize({600, 500}); }},
      {"pivot", [](LayoutRect& p) { p.SetPivot({0, 0}); }},
      {"anchors", [](LayoutRect& p) { p.SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f}); }},
      {"negative size", [](LayoutRect& p) { p.SetSize({-40, 300}); }},
  };
  // Each case builds its own panel, so one change can't carry over into the next.
  for (const Case& c : cases) {
    LayoutRect* parent = MakeRect(std::string("Panel ") + c.what, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {400, 300});
    // Anchors and pivot are all (0, 1), the top-left corner with y up. The anchored position is
    // therefore the plain offset between the two top-left corners, and the child's own size plays
    // no part in it.
    LayoutRect* child = MakeRect("Child", parent, {0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -20});
    // No Frame() follows the change, so the checks below need geometry that is current as soon as
    // the setter returns.
    c.change(*parent);
    EXPECT_EQ(child->AnchoredPosition(), (Vector2{10, -20})) << c.what;
    // Its top-left corner sits 10 right and 20 down from the parent's, at once.
    const Rect p = parent->LocalRect();
    // The reference corner comes from the local rectangle because that moves with the pivot: at
    // pivot (0, 0) the 400 by 300 panel starts at x = 0 instead of -200, and its top is at 300
    // instead of 150.
    const Vector3 parentTopLeft = parent->GetTransform().TransformPoint({p.x, p.YMax(), 0});
    const Vector3 childTopLeft = child->WorldCorners()[1];
    EXPECT_FLOAT_EQ(childTopLeft.x, parentTopLeft.x + 10) << c.what;
    EXPECT_FLOAT_EQ(childTopLeft.y, parentTopLeft.y - 20) << c.what;
  }
}

TEST_F(LayoutRectTest, StretchedChildrenFollowTheSizeAndTheirOwnChildrenKeepTheirPlaces) {
  LayoutRect* parent = MakeRect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300});
  // Between spread anchors the size given is added to the parent's span: 400 - 20 = 380 wide and
  // 300 - 20 = 280 high. The centred pivot shares the -20 out as 10 on each side.
  LayoutRect* fill = MakeRect("Fill", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20});
  LayoutRect* corner = MakeRect("Corner", fill, {1, 0}, {1, 0}, {1, 0}, {30, 30}, {-5, 5});
  EXPECT_EQ(fill->Size(), (Vector2{380, 280}));
  parent->SetSize({500, 200});
  EXPECT_EQ(fill->Size(), (Vector2{480, 180}));
  EXPECT_EQ(corner->AnchoredPosition(), (Vector2{-5, 5}));
  // Bottom-right corner of the corner box: 5 in from the fill's bottom-right, which is 10 in from the
  // panel's.
  const Vector3 br = corner->WorldCorners()[3];
  // The panel is centred on (360, 640) and is now 500 by 200, so its right edge is at 610 and its
  // bottom at 540. Going in by 10 and then 5 gives (595, 555).
  EXPECT_FLOAT_EQ(br.x, 360 + 250 - 10 - 5);
  EXPECT_FLOAT_EQ(br.y, 640 - 100 + 10 + 5);
}

TEST_F(LayoutRectTest, AnchoredPositionAndLocalPositionAreOneValue) {
  LayoutRect* r = MakeRect("Box", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 60});
  // Anchored at the canvas's bottom-left corner, which is (-360, -640) in the canvas's space.
  EXPECT_EQ(r->GetTransform().LocalPosition(), (Vector3{-310, -580, 0}));
  // Written through the transform and read back through the rectangle: 0 - (-360) = 360 and 0 -
  // (-640) = 640. The depth of 7 is set here so that the last check can show that an anchored
  // position, having no z, leaves it alone.
  r->GetTransform().SetLocalPosition({0, 0, 7});
  EXPECT_EQ(r->AnchoredPosition(), (Vector2{360, 640}));
  r->SetAnchoredPosition({1, 2});
  EXPECT_EQ(r->GetTransform().LocalPosition(), (Vector3{-359, -638, 7}));
}

TEST_F(LayoutRectTest, NegativeSizesAreKeptAndCountAsEmpty) {
  LayoutRect* r = MakeBox("Box", nullptr, {100, 100}, {-50, 80});
  EXPECT_EQ(r->Size(), (Vector2{-50, 80}));
  EXPECT_TRUE(r->IsEmpty());
  // Picking is switched on before the misses are checked, so they come from the negative width and
  // not from the flag.
  r->SetPickable(true);
  EXPECT_FALSE(r->ContainsScreenPoint({100, 100}));
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {100, 100}), nullptr);
  // The point and the flag stay the same, so a positive width alone turns the miss into a hit,
  // with no frame in between.
  r->SetSize({50, 80});
  EXPECT_EQ(PointerRouter::HitTest(*engine_, {100, 100}), &r->Owner());
}

TEST_F(LayoutRectTest, NonFiniteValuesAreRefusedAtTheSetter) {
  LayoutRect* r = MakeBox("Box", nullptr, {100, 100}, {50, 50});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The bad number is sometimes in x, sometimes in y and sometimes in both, so a setter has to
  // check each component. The canvas, its fit and the clock must refuse with the same wording as
  // the rectangle.
  std::function<void()> setters[] = {
      [&] { r->SetSize({nan, 1}); },
      [&] { r->SetSizeBeyondAnchors({1, inf}); },
      [&] { r->SetAnchoredPosition({inf, 0}); },
      [&] { r->SetPivot({nan, nan}); },
      [&] { r->SetAnchors({0, 0}, {nan, 1}); },
      [&] { r->SetWidth(-inf); },
      [&] { canvas->SetPlaneDistance(nan); },
      [&] { canvasObject->GetComponent<ScreenFit>()->SetMatch(nan); },
      [&] { engine_->GetTime().SetScale(nan); },
  };
  for (auto& set : setters) {
    try {
      set();
      // Reached when a setter returns normally. The failure is not fatal, so the remaining setters
      // still get their turn.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("not a finite number"), std::string::npos) << e.what();
    }
  }
  // A refused call must not store its finite half either: the 1 in {nan, 1} would have made the
  // height 1.
  EXPECT_EQ(r->Size(), (Vector2{50, 50}));
  EXPECT_EQ(r->GetTransform().Position(), (Vector3{100, 100, 0}));
}

TEST_F(LayoutRectTest, ScreenToLocalRoundTripsInBothCanvasModes) {
  SceneObject* eye = SceneObject::Create("Eye");
  auto* camera = eye->AddComponent<Camera>();
  eye->GetTransform().SetPosition({0, 0, -10});
  struct Case {
    const char* what;
    bool cameraMode;
    bool orthographic;
  } cases[] = {{"overlay", false, false}, {"orthographic camera", true, true}, {"perspective camera", true, false}};
  for (const Case& c : cases) {
    camera->SetOrthographic(c.orthographic);
    canvas->SetMode(c.cameraMode ? Canvas::Mode::kCamera : Canvas::Mode::kOverlay);
    canvas->SetCamera(camera);
    canvas->SetPlaneDistance(20);
    // No frame runs in this loop, so the canvas is fitted by hand once mode, camera and plane
    // distance are set, before anything is measured against it.
    canvas->Fit();
    const Camera* view = canvas->ViewCamera();
    EXPECT_EQ(view != nullptr, c.cameraMode) << c.what;
    LayoutRect* r = MakeRect(std::string("Box ") + c.what, nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 100},
                             {300, 700});
    for (Vector2 screen : {Vector2{360, 640}, Vector2{10, 20}, Vector2{700, 1270}}) {
      auto local = r->ScreenToLocal(screen, view);
      // Has to be an ASSERT, since the next line dereferences the optional.
      ASSERT_TRUE(local) << c.what;
      const Vector2 back = r->LocalToScreen(*local, view);
      EXPECT_NEAR(back.x, screen.x, 0.01f) << c.what;
      EXPECT_NEAR(back.y, screen.y, 0.01f) << c.what;
    }
    // The box's centre is where its anchored position puts it on the screen: one unit is one pixel.
    auto centre = r->ScreenToLocal({300, 700}, view);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 0, 0.01f) << c.what;
    EXPECT_NEAR(centre->y, 0, 0.01f) << c.what;
    // The box is 200 by 100 around (300, 700), so it covers x 200 to 400 and y 650 to 750. The
    // first point is one pixel inside the top-right corner and the second two pixels past the
    // right edge, which leaves room for rounding in the camera modes.
    EXPECT_TRUE(r->ContainsScreenPoint({399, 749}, view)) << c.what;
    EXPECT_FALSE(r->ContainsScreenPoint({402, 700}, view)) << c.what;
  }
}

TEST_F(LayoutRectTest, ScreenFitBlendsWidthAndHeightRatios) {
  auto* fit = canvasObject->GetComponent<ScreenFit>();
  fit->SetReferenceSize({1280, 720});
  // Match 0 takes the width ratio and match 1 the height ratio. Between them the blend is
  // geometric, not linear: 2560x720 has ratios 2 and 1, and halfway is the square root of 2, about
  // 1.414, where an average would give 1.5.
  struct Case {
    int w, h;
    float match;
    float scale;
  } cases[] = {
      {1280, 720, 0, 1},   {2560, 1440, 0.5f, 2}, {2560, 720, 0, 2},    {2560, 720, 1, 1},
      {2560, 720, 0.5f, std::sqrt(2.0f)},         {640, 720, 1, 1},     {640, 720, 0, 0.5f},
  };
  for (const Case& c : cases) {
    engine_->GetScreen().SetResolution(c.w, c.h, true);
    fit->SetMatch(c.match);
    // The factor is read before Fit(), so it must already reflect the new resolution and match.
    // The canvas size is checked after Fit(): the screen's pixels divided by the factor, such as
    // 2560 / 2 = 1280.
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
    canvas->Fit();
    EXPECT_NEAR(canvas->Rect().Size().x, c.w / c.scale, 1e-2f);
    EXPECT_NEAR(canvas->Rect().Size().y, c.h / c.scale, 1e-2f);
  }
  fit->SetMode(ScreenFit::Mode::kConstantPixels);
  fit->SetPixelsPerUnit(3);
  // The last case left a 640x720 screen with match 0, which gave 0.5. In this mode neither counts
  // any more.
  EXPECT_EQ(canvas->ScaleFactor(), 3);
}

TEST_F(LayoutRectTest, CanvasFollowsTheScreenInTheLayoutPass) {
  // With the fit off, canvas units are screen pixels, so a wider screen shows up directly as a
  // wider canvas.
  canvasObject->GetComponent<ScreenFit>()->SetEnabled(false);
  // The width of 0 is relative to anchors that span the canvas, so the bar is as wide as the
  // canvas. Pivot y of 1 hangs it from the top edge, which is why its top-left corner ends at (0,
  // 1920).
  LayoutRect* top = MakeRect("TopBar", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100});
  Frame();
  EXPECT_EQ(top->Size(), (Vector2{720, 100}));
  engine_->GetScreen().SetResolution(1080, 1920, true);
  Frame();
  EXPECT_EQ(top->Size(), (Vector2{1080, 100}));
  EXPECT_EQ(top->WorldCorners()[1], (Vector3{0, 1920, 0}));
}

}  // namespace
}  // namespace engine::testing
