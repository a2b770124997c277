// A packed game using the effects through the real player, past the boot.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/lua/host/player_run_fixture.h"
#include "tests/support/files.h"

namespace {

using corvane_test::PlayerRunTest;
using corvane_test::ReadText;

TEST_F(PlayerRunTest, AGameFitsItsCameraAndRunsTheDrawingBenchmark) {
  Write("Main.lua", R"(
    local o = Engine.SceneObject('Main Camera')
    local cam = o:AddComponent(Engine.Render.Camera)
    cam.orthographic = true
    o:AddComponent(CameraScale)
    local size = cam.orthographicSize
    assert(math.abs(size - 5.70196) < 1e-4, 'size ' .. size)
    local cut = o:AddComponent(SwitchCamera)
    cut:onSwtichCamera()
    local blur = o:AddComponent(GaussianBlur)
    blur._Material = Engine.Render.Material('Engine/Blur')
    local bench = Engine.SceneObject('Bench'):AddComponent(PerformanceTest)
    local calls = 0
    bench:StartTest(function(score)
      calls = calls + 1
      CorvaneFramework.Log.info('score ' .. score)
      assert(score > 0 and score < math.huge)
      FrameEvents.Update:Add(function()
        Engine.Application.Quit(calls == 1 and 9 or 8)
      end)
    end, 10)
  )");
  ASSERT_EQ(Pack(dir_ / "src"), 0) << ReadText(dir_ / "pack.err");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200 --screen 1080x2340"), 9) << PlayerErr() << GameLog();
  EXPECT_NE(GameLog().find("#INFO#score "), std::string::npos);
}

}  // namespace
