// A packed game using the effects through the real player, past the boot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "tests/support/files.h"
#include "tests/support/player_run.h"

namespace {

using corvane_test::PlayerRunTest;
using corvane_test::ReadText;

// The exit code carries the verdict: the script quits with 9 only if the benchmark has called back
// exactly once by the time the added Update handler runs, and with 8 otherwise. Quitting from that
// handler instead of from the callback itself leaves room for an unwanted second report to be
// counted.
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
  // On this screen the script expects a camera size of 5 + 0.7 * (1080/2340 - 640/1136) /
  // (0.46182266 - 640/1136), about 5.70196. The 200 frames leave ample room for the ten samples
  // asked for.
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200 --screen 1080x2340"), 9) << PlayerErr() << GameLog();
  // The script logs the score before asserting on it, so this line tells a callback that ran from
  // one that was not reached.
  EXPECT_NE(GameLog().find("#INFO#score "), std::string::npos);
}

// The first and third captures write the same saveImg.png, so what stays on disk is the full
// screen and not the 100x50 rectangle. CaptureScreen has to call Keep before it returns, because
// the script counts three paths straight after it; the two earlier captures have until frame 6 to
// report.
TEST_F(PlayerRunTest, AGameSavesScreenshotsAPortraitAndDrawsARadarChart) {
  Write("Main.lua", R"(
    local canvas = Engine.SceneObject('Canvas'):AddComponent(Engine.UI.Canvas)
    local function Element(name, size, y)
      local o = Engine.SceneObject(name)
      o.transform:SetParent(canvas.rect.transform, false)
      local r = o:AddComponent(Engine.UI.LayoutRect)
      r.sizeBeyondAnchors = size
      r.anchoredPosition = Engine.Vector2(0, y or 0)
      return o, r
    end
    local back = Element('Back', Engine.Vector2(540, 960))
    back:AddComponent(Engine.UI.TextureImage)
    local head, headRect = Element('Head', Engine.Vector2(120, 80))
    head:AddComponent(Engine.UI.Image).color = Engine.Color(1, 0, 0, 1)
    local radar = Element('Radar', Engine.Vector2(10, 10), 300):AddComponent(DrawPolygon)
    radar:InitVertexs(6)
    radar:InitHexagnal(20)
    for i = 0, 5 do radar:SetHexagnalVerValue(1, i) end
    radar:Refresh()
    local skew = Element('Skew', Engine.Vector2(20, 20), -300):AddComponent(UISkewImage)
    skew:ResetOffset(Engine.Vector3(5, 0, 0), 1)
    local cap = Engine.SceneObject('Capture'):AddComponent(CorvaneFramework.CaptureImage)
    local frame, paths = 0, {}
    local function Keep(p) paths[#paths + 1] = p end
    FrameEvents.Update:Add(function()
      frame = frame + 1
      if frame == 2 then cap:CaptureScreenWithRect({x = 0, y = 0, width = 100, height = 50}, Keep) end
      if frame == 4 then cap:CapturePlayerHead(nil, headRect, nil, Keep) end
      if frame == 6 then
        cap:CaptureScreen(Keep)
        assert(#paths == 3 and paths[3]:sub(-12) == '/saveImg.png', paths[3])
      end
      if frame == 9 then
        assert(paths[1] == paths[3] and paths[2]:sub(-15) == '/playerHead.png', tostring(paths[2]))
        Engine.Application.Quit(7)
      end
    end)
  )");
  ASSERT_EQ(Pack(dir_ / "src"), 0) << ReadText(dir_ / "pack.err");
  // An ASSERT, since the files read below are there only if the run got through its captures. The
  // script quits with 7 at frame 9, once its path checks hold.
  ASSERT_EQ(Play("--fixed-dt 0.016 --frames 200 --screen 540x960"), 7) << PlayerErr() << GameLog();
  const auto bytes = [&](const char* name) {
    const std::string text = ReadText(dir_ / "persistent" / name);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  auto screen = engine::Texture::Decode(bytes("saveImg.png"));
  EXPECT_EQ(engine::DetectImageFormat(bytes("saveImg.png")), engine::ImageFormat::Png);
  EXPECT_EQ(screen->Width(), 540);
  EXPECT_EQ(screen->Height(), 960);
  // The red portrait in the middle of a white screen.
  const engine::Rgba8 middle = screen->GetPixel(270, 480 - 30);
  // The portrait is 120x80 around (270, 480), so it covers rows 440 to 520 and row 450 lies
  // inside. Rows count down from the top, which is why a height above the middle is subtracted.
  EXPECT_TRUE(middle.r > 200 && middle.g < 60) << int(middle.r) << "," << int(middle.g);
  // The radar chart 300 above the middle: black at its centre.
  EXPECT_EQ(screen->GetPixel(270, 480 - 300), (engine::Rgba8{0, 0, 0, 255}));
  // The backdrop is as large as the screen, so a pixel near the corner must be bright too.
  const engine::Rgba8 corner = screen->GetPixel(5, 5);
  EXPECT_TRUE(corner.r > 200 && corner.g > 200) << int(corner.r) << "," << int(corner.g);
  auto head = engine::Texture::Decode(bytes("playerHead.png"));
  EXPECT_EQ(head->Width(), 120);
  EXPECT_EQ(head->Height(), 80);
  EXPECT_GT(head->GetPixel(60, 40).r, 200);
  EXPECT_LT(head->GetPixel(60, 40).g, 60);
}

}  // namespace
