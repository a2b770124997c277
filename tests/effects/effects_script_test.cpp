// The effects' script surface called the way game scripts call it.
#include <gtest/gtest.h>

#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "effects/bindings/effects_bindings.h"
#include "tests/engine/core/test_support.h"

namespace {

class EffectsScript : public engine::testing::EngineTest {
 protected:
  // The binder lives only for this constructor, while the functions it registers stay in state_
  // and are called by each later Run.
  EffectsScript() {
    engine_->GetScreen().SetResolution(1080, 2340, false);
    bridge::Binder binder(state_);
    bridge::RegisterEngineBindings(binder);
    effects::RegisterEffectsBindings(binder);
  }
  // Gives a test one string to compare: a chunk without a result, or with nil, becomes "nil", and
  // a Lua error becomes "error: " and its message. A failed assert inside a script therefore shows
  // its text in the test output instead of ending the test with an exception.
  std::string Run(const std::string& code) {
    try {
      auto results = state_.DoString(code, "@case.lua");
      if (results.empty() || results.front().IsNil()) return "nil";
      return results.front().String();
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }
  // One state serves the whole test, so globals a script sets, such as bench or calls, are still
  // there in the next Run. As a member it is built before the constructor body that registers into
  // it.
  bridge::LuaState state_;
};

// ChangeSize also stores its argument in SIZEMAX, which is why the field reads 1.4 afterwards and
// is put back to 0.7 before SetSize. The last calls show that swtichCamera2 can be called with a
// camera or without one.
TEST_F(EffectsScript, CameraFittingAndTheCameraCut) {
  EXPECT_EQ(Run(R"(
    local o = Engine.SceneObject('Main')
    local cam = o:AddComponent(Engine.Render.Camera)
    cam.orthographic = true
    local fit = o:AddComponent(CameraScale)
    assert(math.abs(fit.SIZEMAX - 0.7) < 1e-6)
    fit:ChangeSize(1.4)
    assert(math.abs(fit.SIZEMAX - 1.4) < 1e-6)
    fit.SIZEMAX = 0.7
    fit:SetSize()
    fit:SetFOV(60)
    local cut = o:AddComponent(SwitchCamera)
    cut.downSample = 2
    assert(cut.downSample == 2 and cut.shader == nil)
    cut:onSwtichCamera()
    cut:swtichCamera2(cam)
    cut:swtichCamera2()
    return 'ok')"),
            "ok");
}

TEST_F(EffectsScript, TheBenchmarkReportsOnceOnTheFrameAfterItsSamples) {
  // bench, calls and score are left global on purpose: the later scripts read them after frames
  // have been stepped.
  ASSERT_EQ(Run(R"(
    local o = Engine.SceneObject('Bench')
    bench = o:AddComponent(PerformanceTest)
    assert(bench.sampleFrameNum == 10 and bench.mesh.vertexCount == 4)
    calls, score = 0, nil
    bench:StartTest(function(s) calls = calls + 1; score = s end, 10)
    return 'ok')"),
            "ok");
  Step(5);
  // Starting again while running keeps what was gathered (and the callback, when none is given).
  ASSERT_EQ(Run(R"(
    drawsSoFar = bench._TotalDrawTimes
    assert(drawsSoFar >= 500 and calls == 0)
    bench:StartTest(nil, 10)
    assert(bench._TotalDrawTimes == drawsSoFar and bench.finishCallBack ~= nil)
    return 'ok')"),
            "ok");
  // These five frames complete the ten samples asked for, yet nothing is reported until the next
  // one. Had the second StartTest begun the count again, the report would come five frames later
  // and the checks below would fail.
  Step(5);
  EXPECT_EQ(Run("return tostring(calls)"), "0");
  Step(1);
  // The upper bound on the score rules out a division by a zero draw time. The callback is dropped
  // once it has been called, so the three frames after this cannot report again.
  EXPECT_EQ(Run(R"(
    assert(calls == 1, 'calls ' .. calls)
    assert(score > 0 and score < math.huge and score == bench.TestScore)
    assert(bench._TotalDrawTimes > drawsSoFar and bench._TotalDrawMillisecods > 0)
    assert(bench.finishCallBack == nil)
    return 'ok')"),
            "ok");
  Step(3);
  EXPECT_EQ(Run("return tostring(calls)"), "1");
}

// The eyes' material can be read but not assigned, hence the pcall that must fail. ShowMask takes
// a rectangle or an image, and with an image the mask child gets that image's sprite. The three
// clip markers are never moved, so they share one point and the minimum and maximum of the area
// coincide.
TEST_F(EffectsScript, EffectFieldsAndTheClipArea) {
  EXPECT_EQ(Run(R"(
    local o = Engine.SceneObject('Cam')
    local cam = o:AddComponent(Engine.Render.Camera)
    cam.orthographic = true
    local blur = o:AddComponent(GaussianBlur)
    blur._Material = Engine.Render.Material('Engine/Blur')
    blur.BlurRadius, blur.downSample, blur.iteration = 2, 1, 3
    local tint = o:AddComponent(CameraRenderColor)
    tint.color = Engine.Color(1, 0, 0, 1)
    tint.colorMat = Engine.Render.Material('Engine/Tint')
    local eyes = o:AddComponent(EyesOpen)
    eyes.textureTilingY, eyes.threshod, eyes.Delta = 0.5, 0.2, 0.1
    assert(eyes.material == nil)
    assert(not pcall(function() eyes.material = nil end))
    local clip = o:AddComponent(ScrollViewModelAndEffectsClip)
    clip.leftTop = Engine.SceneObject('lt')
    clip.rightTop = Engine.SceneObject('rt')
    clip.leftBot = Engine.SceneObject('lb')
    clip:SetCameraAndCalcArea(cam)
    local guide = Engine.SceneObject('Guide'):AddComponent(MaskGameObject)
    local button = Engine.SceneObject('Button'):AddComponent(Engine.UI.LayoutRect)
    assert(guide.material ~= nil and guide.maskChild == nil)
    guide:ShowMask(button)
    assert(guide.maskChild.name == '[Mask]')
    local iconObject = Engine.SceneObject('Icon')
    iconObject:AddComponent(Engine.UI.LayoutRect)
    local icon = iconObject:AddComponent(Engine.UI.Image)
    icon.sprite = Engine.Render.Sprite.Whole(Engine.Render.Texture(4, 4))
    guide:ShowMask(icon)
    assert(guide.maskChild:GetComponent(Engine.UI.Image).sprite == icon.sprite)
    -- Markers at the camera's centre sit at the centre of the current screen, measured against the
    -- device's largest resolution.
    assert(clip.minX > 0 and clip.minX == clip.maxX and clip.minY > 0 and clip.minY == clip.maxY, clip.minX)
    return 'ok')"),
            "ok");
}

// With downSimple at 1 both sides are halved: 64x32 gives 32x16, 16x16 gives 8x8, and the 400x200
// screen gives 200x100. The 0.5 of the colour is compared exactly because binary floats hold it
// exactly; 0.7 is not held exactly and needs a tolerance.
TEST_F(EffectsScript, TheBackdropAsAScriptDrivesIt) {
  engine_->GetScreen().SetResolution(400, 200, false);
  ASSERT_EQ(Run(R"(
    local o = Engine.SceneObject('Dim')
    dim = o:AddComponent(DimCaptureImage)
    assert(dim.downSimple == 2 and dim.iteration == 1 and math.abs(dim.BlurRadius - 0.005) < 1e-7)
    assert(math.abs(dim.color.r - 0.7) < 1e-6 and dim.color.a == 1 and dim.rawImage == nil and dim.blurMat == nil)
    local shown = Engine.SceneObject('Shown')
    shown:AddComponent(Engine.UI.LayoutRect)
    dim.rawImage = shown:AddComponent(Engine.UI.TextureImage)
    dim.blurMat = Engine.Render.Material('Engine/Blur')
    dim.downSimple, dim.iteration, dim.BlurRadius = 1, 3, 0.01
    dim.color = Engine.Color(0.5, 0.5, 0.5, 1)
    local blurred = dim:GaussianSmooth(Engine.Render.Texture(64, 32))
    assert(blurred.width == 32 and blurred.height == 16, blurred.width)
    dim:DimScreenTexture(Engine.Render.Texture(16, 16))
    assert(dim.rawImage.texture.width == 8 and dim.rawImage.color.r == 0.5)
    dim:CaptureScreen()
    assert(dim.rawImage.texture.width == 200 and dim.rawImage.texture.height == 100)
    dim:Redim()
    dim:StartReDim()
    return 'ok')"),
            "ok");
  // One frame passes after StartReDim before the width is read again, so work left to the next
  // frame would show here.
  Step();
  EXPECT_EQ(Run("return tostring(dim.rawImage.texture.width)"), "200");
  // An exception raised while a frame is stepped does not come back through Run, so the engine's
  // messages are checked as well.
  EXPECT_EQ(Count(engine::MessageType::kException), 0);
}

}  // namespace
