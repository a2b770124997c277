// Scripts build and drive the UI: rectangles and canvases, scrollers fed by Engine.Input, tweens with
// callbacks, signals that own their listeners, camera conversions and the hit test.
#include <gtest/gtest.h>

#include <string>

#include "tests/bridge/engine_fixture.h"

namespace {

// Drives layout, scrolling, tweens, signals, cameras and input from Lua and checks the results as
// strings. The constructor sets up a canvas and a Box helper as Lua globals, on which the tests
// build their rectangles. Scripts queue input or start tweens, and stepping frames carries them
// out, so many checks come in pairs around a step. Positions and times are chosen so that the
// expected numbers can be worked out by hand.
class UiLayoutScripts : public bridge_test::EngineLuaTest {
 protected:
  UiLayoutScripts() {
    engine_->GetScreen().SetResolution(720, 1280, true);
    // UI is local to this chunk, so the tests write Engine.UI in full; canvas and Box are global
    // and outlast it. Box takes the two anchors, pivot, size and position in that order.
    Run(R"(
      local UI = Engine.UI
      canvasObject = Engine.SceneObject('Canvas')
      local fit = canvasObject:AddComponent(UI.ScreenFit)
      fit.mode = UI.ScreenFit.ScaleWithScreen
      fit.referenceSize = Engine.Vector2(720, 1280)
      canvas = canvasObject:AddComponent(UI.Canvas)
      function Box(name, parent, low, high, pivot, size, at)
        local o = Engine.SceneObject(name)
        o.transform:SetParent(parent.transform, false)
        local r = o:AddComponent(UI.LayoutRect)
        r:SetAnchors(low, high)
        r.pivot = pivot
        r.sizeBeyondAnchors = size
        r.anchoredPosition = at
        return r
      end
    )");
  }
  // 0.25 is exact in binary, so sums of frame times have no rounding and tween positions can be
  // compared exactly.
  void Frames(int n) { Step(n, 0.25f); }
};

TEST_F(UiLayoutScripts, AScriptedSwipeScrollsAListAndTheScriptHearsItMove) {
  // The view spans 160 to 560 across and 440 to 840 up, so the whole swipe from y = 500 to 800
  // stays on it. The swipe is only queued at this point, so the list is still at its top, which is
  // position 1.
  ASSERT_EQ(Run(R"(
    local V = Engine.Vector2
    view = Box('View', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(400, 400), V(0, 0))
    view.pickable = true
    view.sceneObject:AddComponent(Engine.UI.ClipRect)
    content = Box('Content', view, V(0, 1), V(1, 1), V(0, 1), V(0, 1000), V(0, 0))
    scroller = view.sceneObject:AddComponent(Engine.UI.Scroller)
    scroller.content = content
    scroller.horizontal = false
    scroller.movement = Engine.UI.Scroller.Clamped
    heard = {}
    scroller.moved:AddListener(function(p) heard[#heard + 1] = p.y end)
    Engine.Input.Swipe(V(360, 500), V(360, 800), 5)
    return scroller.verticalNormalizedPosition
  )"),
            "1");
  // Twelve frames are more than the five steps of the swipe, which leaves time for the release and
  // any movement after it.
  Frames(12);
  EXPECT_EQ(Run("return #heard > 0 and heard[#heard] == scroller.verticalNormalizedPosition"), "true");
  EXPECT_EQ(Run("return scroller.verticalNormalizedPosition < 1 and content.anchoredPosition.y > 200"), "true");
  // The content is 1000 high in a view of 400, so a clamped list can move by at most 600.
  EXPECT_EQ(Run("return content.anchoredPosition.y <= 600"), "true");
  // Position 0 is the bottom end, which puts the content at the full 600.
  EXPECT_EQ(Run("scroller.normalizedPosition = Engine.Vector2(0, 0); return content.anchoredPosition.y"), "600");
  EXPECT_EQ(Run("return Engine.UI.EventSystem.HitTest(360, 640) == view.sceneObject"), "true");
  EXPECT_EQ(Run("return Engine.UI.EventSystem.HitTest(5, 5) == nil"), "true");
}

TEST_F(UiLayoutScripts, TweensChainTheirSettingsAndCallBackOnce) {
  // Move waits 0.25 s and then runs for 0.5 s, so it ends at 0.75 s. Float has no delay and ends
  // at 0.5 s.
  ASSERT_EQ(Run(R"(
    done = 0
    mover = Engine.SceneObject('Mover')
    t = Engine.Tween.Move(mover.transform, Engine.Vector3(5, 0.1, 0), 0.5)
          :SetEase('Linear'):SetDelay(0.25):OnComplete(function() done = done + 1 end)
    values = {}
    Engine.Tween.Float(0, function(v) values[#values + 1] = v end, 1, 0.5):SetEase('Linear')
    return tostring(t.isActive)
  )"),
            "true");
  Frames(2);
  // After 0.5 s the delay has used 0.25 s, so the move is halfway: 2.5 of 5.
  EXPECT_EQ(Run("return mover.transform.localPosition.x"), "2.5");
  Frames(2);
  // 0.1 is rounded when stored in a vector, so y is compared with the component of an equal vector
  // and not with Lua's own 0.1.
  EXPECT_EQ(Run("local p = mover.transform.localPosition; return done .. ' ' .. tostring(p.y == Engine.Vector3(5, 0.1, 0).y)"),
            "1 true");
  // The setter is called once per frame with the new value: 0.5 after the first frame and 1 after
  // the second. The starting 0 is not reported.
  EXPECT_EQ(Run("return table.concat(values, ',')"), "0.5,1");
  EXPECT_EQ(Run("return tostring(t.isActive) .. ' ' .. Engine.Tween.activeCount"), "false 0");
  EXPECT_NE(Run("Engine.Tween.Move(mover.transform, Engine.Vector3(1, 1, 1), 1):SetEase('Wobbly')")
                .find("SetEase failed for 'Wobbly': unknown ease"),
            std::string::npos);
  EXPECT_NE(Run("Engine.Tween.Shake(mover.transform, 'colour', 1, Engine.Vector3(1, 1, 1))").find("expected"),
            std::string::npos);
  // The Move above was already running when SetEase refused the name, so it is the one tween
  // killed here; the refused Shake started none. Passing the scene object also reaches a tween
  // made on its transform.
  EXPECT_EQ(Run("return Engine.Tween.KillTarget(mover)"), "1");
  // Killing with true finishes the tween first, and a punch ends where it began, at scale 1.
  EXPECT_EQ(Run("local p = Engine.Tween.Punch(mover.transform, 'scale', Engine.Vector3(1, 1, 1), 0.5);"
                "return tostring(Engine.Tween.Kill(p, true)) .. ' ' .. mover.transform.localScale.x"),
            "true 1");
}

TEST_F(UiLayoutScripts, SignalsOwnTheirListenersAndReleaseThem) {
  // The first raise adds 1 and 10, the second only 10, giving 21. `seen` has weak keys and f is
  // local, so after this chunk nothing in the script keeps the removed function alive.
  ASSERT_EQ(Run(R"(
    sig = Engine.UI.Signal()
    count = 0
    seen = setmetatable({}, {__mode = 'k'})
    local f = function() count = count + 1 end
    seen[f] = true
    id = sig:AddListener(f)
    sig:AddListener(function() count = count + 10 end)
    sig:Raise()
    sig:RemoveListener(id)
    sig:Raise()
    return count
  )"),
            "21");
  // The entry disappears only if the signal let go of the function on removal; a reference still
  // held would keep the key in the table.
  EXPECT_EQ(Run("collectgarbage(); collectgarbage(); return next(seen) == nil"), "true");
  EXPECT_EQ(Run("sig:RemoveAllListeners(); sig:Raise(); return count .. ' ' .. sig.listenerCount"), "21 0");
  // A component's signal held past the component's end is an error, not a crash.
  EXPECT_EQ(Run(R"(
    local o = Engine.SceneObject('Bar')
    bar = o:AddComponent(Engine.UI.ScrollBar)
    changed = bar.changed
    changed:AddListener(function(v) count = v end)
    bar.value = 0.5
    Engine.Object.Destroy(o)
    return count
  )"),
            "0.5");
  // Destroy is asked for in the script above, and a frame is stepped so that it has taken effect
  // before the kept signal is used.
  Step();
  EXPECT_NE(Run("changed:Raise(1)").find("object was destroyed"), std::string::npos);
}

TEST_F(UiLayoutScripts, RectanglesRefuseNonFiniteValuesAndConvertScreenPoints) {
  // The pivot and both anchors are at the lower left, so the box's local origin is at screen point
  // (10, 20), and (60, 45) becomes (50, 25).
  EXPECT_EQ(Run(R"(
    local V = Engine.Vector2
    box = Box('Box', canvas.rect, V(0, 0), V(0, 0), V(0, 0), V(100, 50), V(10, 20))
    local p = box:ScreenToLocal(V(60, 45))
    local x, y, w, h = box:LocalRect()
    return p.x .. ',' .. p.y .. ' ' .. w .. 'x' .. h .. ' ' .. #box:WorldCorners()
  )"),
            "50,25 100x50 4");
  // In Lua 0/0 is NaN and 1/0 is infinity; neither raises an error by itself, so the setters have
  // to refuse them. The width is still 100 afterwards.
  EXPECT_NE(Run("box.size = Engine.Vector2(0/0, 1)").find("not a finite number"), std::string::npos);
  EXPECT_NE(Run("Engine.Time.scale = 1/0").find("not a finite number"), std::string::npos);
  EXPECT_EQ(Run("return box.size.x"), "100");
}

TEST_F(UiLayoutScripts, CamerasConvertPointsAndTheMainCameraIsFoundByTag) {
  // Replaces the upright screen of the fixture, so the centre is now (640, 360). Size 5 shows 10
  // units over 720 pixels, or 72 pixels per unit, which puts x = 1 at 712. The camera looks along
  // +z.
  engine_->GetScreen().SetResolution(1280, 720, true);
  EXPECT_EQ(Run(R"(
    local o = Engine.SceneObject('Eye')
    o.tag = 'MainCamera'
    o.transform.position = Engine.Vector3(0, 0, -10)
    local cam = o:AddComponent(Engine.Render.Camera)
    cam.orthographic = true
    cam.orthographicSize = 5
    local main = Engine.Render.Camera.main
    local a = main:WorldToScreenPoint(Engine.Vector3(0, 0, 0))
    local b = main:WorldToScreenPoint(Engine.Vector3(1, 0, 0))
    local origin, direction = main:ScreenPointToRay(Engine.Vector3(640, 360, 0))
    return a.x .. ',' .. a.y .. ' ' .. b.x .. ' ' .. direction.z
  )"),
            "640,360 712 1");
}

TEST_F(UiLayoutScripts, ColumnsLayOutForScriptsAndRebuildNowIsImmediate) {
  // Height is 10 + 10 of padding, three rows of 20 and two gaps of 4, together 88; width is 5 + 5
  // + 100 = 110. RebuildNow applies this within the script, without a frame, and the panel's own
  // height of 300 is replaced.
  EXPECT_EQ(Run(R"(
    local V = Engine.Vector2
    local panel = Box('Panel', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(300, 300), V(0, 0))
    local column = panel.sceneObject:AddComponent(Engine.UI.Column)
    column:SetPadding(5, 5, 10, 10)
    column.spacing = 4
    column.alignment = Engine.UI.Alignment.Top
    local fit = panel.sceneObject:AddComponent(Engine.UI.FitToContent)
    fit.fitHeight = true
    for i = 1, 3 do Box('Row' .. i, panel, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(100, 20), V(0, 0)) end
    Engine.UI.LayoutRect.RebuildNow()
    return panel.size.y .. ' ' .. column.preferredWidth
  )"),
            "88 110");
}

}  // namespace

namespace {

TEST_F(UiLayoutScripts, TouchesAndTheAccelerometerReadBackAtTheNextFrame) {
  Run(R"(
    Engine.Input.SetTouch(0, 10, 20, 0.5, 2)
    Engine.Input.SetTouch(3, 30, 40, 1)
    Engine.Input.SetAcceleration(0, -1, 0)
    Engine.Input.Wheel(0, 2)
  )");
  // Touches set by a script are held back until the next frame, so the count is still 0 here.
  EXPECT_EQ(Run("return Engine.Input.touchCount"), "0");
  Step();
  // Touch 3 gives no maximum pressure, which is optional. IsPressed without an id is false
  // although two touches are down, so it does not stand for "any touch".
  EXPECT_EQ(Run(R"(
    local t = Engine.Input.GetTouches()
    return Engine.Input.touchCount .. ' ' .. t[1].id .. ' ' .. t[1].pressure .. '/' .. t[1].maxPressure .. ' ' ..
           t[2].position.x .. ' ' .. Engine.Input.acceleration.y .. ' ' .. Engine.Input.wheelDelta.y .. ' ' ..
           tostring(Engine.Input.PressedThisFrame(3)) .. ' ' .. tostring(Engine.Input.IsPressed())
  )"),
            "2 0 0.5/2 30 -1 2 true false");
  Run("Engine.Input.EndTouch(0)");
  Step();
  // In the frame of its release touch 0 no longer counts, but its release and last position can
  // still be read.
  EXPECT_EQ(Run("return Engine.Input.touchCount .. ' ' .. tostring(Engine.Input.ReleasedThisFrame(0)) .. ' ' .. "
                "Engine.Input.Position(0).x"),
            "1 true 10");
  EXPECT_NE(Run("Engine.Input.PointerDown(0/0, 1)").find("not a finite number"), std::string::npos);
  EXPECT_EQ(Run("local d = Engine.UI.PointerEventData(); d.scrollDelta = Engine.Vector2(0, 3); return d.scrollDelta.y"),
            "3");
}

}  // namespace
