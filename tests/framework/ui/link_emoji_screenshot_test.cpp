// A chat line of LinkImageText in the player's screenshot: its inline emoji (a cell of a sprite sheet from
// a bundle, drawn through the emoji material) where the text placed it, and its link underlined.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <string>

#include "tests/support/files.h"
#include "tests/support/player_run.h"
#include "tests/support/screenshot.h"

namespace {

using corvane_test::PlayerRunTest;

// A 1000x120 line centred on the 1280x720 screen, white 40-pixel text: "a", a 60x60 emoji whose sheet has a
// red frame 0 and a blue frame 1 (emoji/: the sheet and the emoji material, which names the engine's
// sprite-sheet shader), then a green link. The emoji's place goes to the console.
constexpr const char* kGame = R"(
local F = CorvaneFramework
local rm = Engine.SceneObject.Find("GameManager"):GetComponent(F.ResourceManager)
rm:InitResources()
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
local line = Engine.SceneObject('Chat')
line.transform:SetParent(canvas.rect.transform, false)
local r = line:AddComponent(Engine.UI.LayoutRect)
r.sizeBeyondAnchors = Engine.Vector2(1000, 120)
r.anchoredPosition = Engine.Vector2(0, 0)
local chat = line:AddComponent(LinkImageText)
chat.resGroup = 'chat'
chat.fontSize = 40
chat.color = Engine.Color(1, 1, 1, 1)
chat.alignment = Engine.UI.Text.MiddleLeft
chat:UpdateText('a<quad name=Chat/Emoji_dot.png size=60 width=1 frameCount=2 col=2 row=1 />b <color=#00FF00><a href=shop>SHOP</a></color>')
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 20 then
    local image = line.transform:GetChild(0).sceneObject:GetComponent(Engine.UI.LayoutRect)
    local c = image:LocalToScreen(Engine.Vector2(0, 0))
    print(string.format('emoji at %d %d', math.floor(c.x + 0.5), math.floor(c.y + 0.5)))
  end
end)
)";

TEST_F(PlayerRunTest, AScreenshotShowsALinkTextsEmojiAndUnderlinedLink) {
  Write("Main.lua", kGame);
  ASSERT_EQ(corvane_test::Shell(std::string(CORVANE_PACK) + " bundles " + EMOJI_GAME + " " + (dir_ / "data").string() +
                                " >/dev/null 2>" + (dir_ / "bundles.err").string()),
            0)
      << corvane_test::ReadText(dir_ / "bundles.err");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  const auto shot = dir_ / "chat.png";
  ASSERT_EQ(Play("--fixed-dt 0.05 --frames 40 --screenshot 30:" + shot.string()), 0) << PlayerErr() << GameLog();
  const auto screen = corvane_test::Screenshot::Read(shot);
  ASSERT_EQ(screen.Width(), 1280);
  ASSERT_EQ(screen.Height(), 720);
  const auto pixel = [&](int x, int y) { return screen.Rgb(x, y); };
  const std::string err = PlayerErr();
  const auto at = err.find("emoji at ");
  ASSERT_NE(at, std::string::npos) << err;
  int ex = 0, ey = 0;
  ASSERT_EQ(std::sscanf(err.c_str() + at, "emoji at %d %d", &ex, &ey), 2);
  // The image's pivot sits at 0.2 of its 60 pixels: the emoji spans x ex-30..ex+30, y ey-12..ey+48.
  const int left = ex - 30, bottom = ey - 12;
  int red = 0, other = 0;
  for (int y = bottom + 3; y < bottom + 57; ++y) {
    for (int x = left + 3; x < left + 57; ++x) {
      const auto p = pixel(x, y);
      (p[0] > 240 && p[1] < 15 && p[2] < 15 ? red : other) += 1;
    }
  }
  // Frame 0 of the sheet, and only it: the whole sheet would be half blue.
  EXPECT_EQ(other, 0) << "of " << red + other << " pixels inside the emoji";
  for (int x : {left - 20, left + 80}) {
    for (int y = bottom; y < bottom + 60; ++y) {
      const auto p = pixel(x, y);
      EXPECT_FALSE(p[0] > 200 && p[1] < 100) << "red at " << x << "," << y;
    }
  }

  // The link: green glyphs after the emoji, and below them an underline, a green run far longer than a
  // letter's stroke.
  int longest = 0, glyphs = 0;
  for (int y = bottom - 30; y < bottom + 60; ++y) {
    int run = 0;
    for (int x = left + 60; x < left + 400; ++x) {
      const auto p = pixel(x, y);
      const bool green = p[1] > 200 && p[0] < 60 && p[2] < 60;
      glyphs += green;
      run = green ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GT(longest, 80);
  EXPECT_GT(glyphs, 800);
}
}  // namespace
