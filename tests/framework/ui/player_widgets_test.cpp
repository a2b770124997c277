// The input helpers in a game played by the real player, driven by its --input file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/player_run.h"

namespace {

using corvane_test::PlayerRunTest;

// A card in the middle of the 1280x720 screen with a long-press button, and a double tap anywhere; the
// game prints what was called and quits with 3.
constexpr const char* kWidgetsGame = R"(
local F = CorvaneFramework
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
local card = Engine.SceneObject('Card')
card.transform:SetParent(canvas.rect.transform, false)
local r = card:AddComponent(Engine.UI.LayoutRect)
r.sizeBeyondAnchors = Engine.Vector2(200, 200)
r.anchoredPosition = Engine.Vector2(0, 0)
r.pickable = true
local got = {}
local ext = card:AddComponent(ButtonExtension)
ext:SetOnPressLuaFunc(function() got[#got + 1] = 'press' end)
ext:SetOnEndPressLuaFunc(function() got[#got + 1] = 'end' end)
local dc = Engine.SceneObject('Taps'):AddComponent(F.DoubleClick)
dc:AddCallback(function() got[#got + 1] = 'double' end)
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 150 then
    print('widgets ' .. table.concat(got, ','))
    Engine.Application.Quit(3)
  end
end)
)";

TEST_F(PlayerRunTest, AHoldAndADoubleTapFromTheInputFileReachTheScript) {
  Write("Main.lua", kWidgetsGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // A 1.25 s hold on the card (20 frames of 0.0625 s), then three taps 0.25 s apart. The first tap comes
  // 1.9 s after the hold's release: too late to pair, it only resets the count, so the second and third
  // taps make the double.
  corvane_test::WriteText(dir_ / "input.jsonl",
                          "{\"frame\": 40, \"down\": [640, 360]}\n"
                          "{\"frame\": 60, \"up\": [640, 360]}\n"
                          "{\"frame\": 90, \"down\": [100, 100]}\n"
                          "{\"frame\": 91, \"up\": [100, 100]}\n"
                          "{\"frame\": 94, \"down\": [100, 100]}\n"
                          "{\"frame\": 95, \"up\": [100, 100]}\n"
                          "{\"frame\": 98, \"down\": [100, 100]}\n"
                          "{\"frame\": 99, \"up\": [100, 100]}\n");
  EXPECT_EQ(Play("--fixed-dt 0.0625 --frames 400 --input " + (dir_ / "input.jsonl").string()), 3)
      << PlayerErr() << GameLog();
  EXPECT_NE(PlayerErr().find("widgets press,end,double"), std::string::npos) << PlayerErr();
}

// A chat line whose middle is a link, centred on the 1280x720 screen; a tap there reaches the script with
// the href through both the event and the listener, and the game quits with 3.
constexpr const char* kLinkGame = R"(
local F = CorvaneFramework
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
local line = Engine.SceneObject('Chat')
line.transform:SetParent(canvas.rect.transform, false)
local r = line:AddComponent(Engine.UI.LayoutRect)
r.sizeBeyondAnchors = Engine.Vector2(1000, 120)
r.anchoredPosition = Engine.Vector2(0, 0)
local chat = line:AddComponent(LinkImageText)
chat.fontSize = 40
chat.alignment = Engine.UI.Text.MiddleCenter
chat:UpdateText('go <a href=shop:42>TO THE SHOP</a> now')
local got = {}
chat.onHrefClick:AddListener(function(name) got[#got + 1] = 'event ' .. name end)
chat:AddLinkClickListener(function(name)
  got[#got + 1] = 'func ' .. name
  print('link ' .. table.concat(got, ','))
  Engine.Application.Quit(3)
end)
)";

TEST_F(PlayerRunTest, ATapOnALinkFromTheInputFileReachesTheScriptWithItsHref) {
  Write("Main.lua", kLinkGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  corvane_test::WriteText(dir_ / "input.jsonl",
                          "{\"frame\": 40, \"down\": [640, 360]}\n"
                          "{\"frame\": 41, \"up\": [640, 360]}\n");
  EXPECT_EQ(Play("--fixed-dt 0.0625 --frames 100 --input " + (dir_ / "input.jsonl").string()), 3)
      << PlayerErr() << GameLog();
  EXPECT_NE(PlayerErr().find("link event shop:42,func shop:42"), std::string::npos) << PlayerErr();
}

}  // namespace
