// Runs anchored on what the game logged, through the real player: input lines and screenshots placed
// after a marker the script writes at a frame of its own choosing, typed text reaching the text field a
// tap began editing, bad anchored lines and screenshot forms refused, and the engine clock of a paced
// fixed-dt run.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/files.h"
#include "tests/support/player_run.h"
#include "tests/support/screenshot.h"

namespace {

using corvane_test::PlayerRunTest;

// The field appears at a frame the script draws at random, so no absolute frame of an input file can
// be known to reach it; its editEnded listener quits with 7 for "Alice" and reports how far after the
// marker the edit ended.
constexpr const char* kFieldGame = R"(
local F = CorvaneFramework
local V = Engine.Vector2
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
math.randomseed(os.time() + math.floor(os.clock() * 1000000))
local at = 20 + math.random(0, 60)
local frames, marked = 0, nil
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == at then
    local o = Engine.SceneObject('Name')
    o.transform:SetParent(canvas.rect.transform, false)
    local r = o:AddComponent(Engine.UI.LayoutRect)
    r:SetAnchors(V(0.5, 0.5), V(0.5, 0.5))
    r.sizeBeyondAnchors = V(400, 80)
    r.anchoredPosition = V(0, 0)
    r.pickable = true
    local field = o:AddComponent(Engine.UI.TextField)
    field.characterLimit = 12
    field.editEnded:AddListener(function(text)
      F.Log.info(string.format('ended with %s %d frames after the mark', text, Engine.Time.frame - marked))
      Engine.Application.Quit(text == 'Alice' and 7 or 8)
    end)
    marked = Engine.Time.frame
    F.Log.info('test: field ready at ' .. frames)
  end
end)
)";

constexpr const char* kFieldInput =
    "{\"after\": \"field ready\", \"frame\": 1, \"down\": [640, 360]}\n"
    "{\"after\": \"field ready\", \"frame\": 2, \"up\": [640, 360]}\n"
    "{\"after\": \"field ready\", \"frame\": 3, \"type\": \"Alice\"}\n"
    "{\"after\": \"field ready\", \"frame\": 4, \"key\": \"enter\"}\n";

TEST_F(PlayerRunTest, InputAnchoredOnAMarkerTapsAndTypesIntoAFieldThatAppearsWhenTheScriptChooses) {
  Write("Main.lua", kFieldGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  corvane_test::WriteText(dir_ / "input.jsonl", kFieldInput);
  const std::string input = " --input " + (dir_ / "input.jsonl").string();
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Play("--fixed-dt 0.016 --frames 400" + input), 7) << PlayerErr();
    EXPECT_NE(PlayerErr().find("ended with Alice 4 frames after the mark"), std::string::npos) << PlayerErr();
  }
  // Typing with no tap first reaches no field: a warning, and the run goes on to its frame limit.
  corvane_test::WriteText(dir_ / "input.jsonl",
                          "{\"after\": \"field ready\", \"frame\": 3, \"type\": \"Alice\"}\n"
                          "{\"after\": \"field ready\", \"frame\": 4, \"key\": \"enter\"}\n");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 200 --fail-on-error" + input), 0) << PlayerErr();
  EXPECT_NE(PlayerErr().find("[warning] Typed text 'Alice' dropped: no text field is being edited"),
            std::string::npos)
      << PlayerErr();
  EXPECT_NE(PlayerErr().find("[warning] Key 'enter' dropped"), std::string::npos) << PlayerErr();
  // Input waiting for a text the game never logs is reported at the end.
  corvane_test::WriteText(dir_ / "input.jsonl", "{\"after\": \"no such line\", \"frame\": 3, \"type\": \"Alice\"}\n");
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 50" + input), 0) << PlayerErr();
  EXPECT_NE(PlayerErr().find("warning: input after \"no such line\" not applied: the run ended before a console "
                             "message contained it"),
            std::string::npos)
      << PlayerErr();
}

TEST_F(PlayerRunTest, BadAnchoredAndTypedLinesAreRefusedWithTheirLineNumbers) {
  Write("Main.lua", "Engine.Application.Quit(5)\n");
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"{\"after\": 12, \"frame\": 1, \"down\": [1, 2]}", "line 2: \"after\" needs a text"},
      {"{\"frame\": 1, \"type\": 42}", "line 2: \"type\" needs a text"},
      {"{\"frame\": 1, \"key\": \"escape\"}", "line 2: \"key\" needs \"enter\""},
  };
  for (const Case& c : cases) {
    corvane_test::WriteText(dir_ / "input.jsonl", std::string("{\"frame\": 1, \"type\": \"ok\"}\n") + c.line + "\n");
    EXPECT_EQ(Play("--fixed-dt 0.016 --frames 50 --input " + (dir_ / "input.jsonl").string()), 2) << c.line;
    EXPECT_NE(PlayerErr().find(c.reason), std::string::npos) << PlayerErr();
  }
}

// A 400x200 image in the middle of the screen: red, turned green at a frame the script draws (with the
// marker logged in that frame), then blue three frames later.
constexpr const char* kColourGame = R"(
local F = CorvaneFramework
local V = Engine.Vector2
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
local o = Engine.SceneObject('Patch')
o.transform:SetParent(canvas.rect.transform, false)
local r = o:AddComponent(Engine.UI.LayoutRect)
r:SetAnchors(V(0.5, 0.5), V(0.5, 0.5))
r.sizeBeyondAnchors = V(400, 200)
r.anchoredPosition = V(0, 0)
local image = o:AddComponent(Engine.UI.Image)
image.color = Engine.Color(1, 0, 0, 1)
math.randomseed(os.time() + math.floor(os.clock() * 1000000))
local at = 10 + math.random(0, 40)
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == at then
    image.color = Engine.Color(0, 1, 0, 1)
    F.Log.info('test: turned green')
  elseif frames == at + 3 then
    image.color = Engine.Color(0, 0, 1, 1)
  end
end)
)";

// The pixel half way across and height / 2 rows down from the top; -1s when the run left no picture.
std::array<int, 3> CentrePixel(const std::filesystem::path& file) {
  std::error_code unreadable;
  if (std::filesystem::file_size(file, unreadable) == 0 || unreadable) return {-1, -1, -1};
  const auto screen = corvane_test::Screenshot::Read(file);
  return screen.Rgb(screen.Width() / 2, (screen.Height() - 1) / 2);
}

TEST_F(PlayerRunTest, ScreenshotsAnchoredOnAMarkerShowTheFramesCountedFromIt) {
  Write("Main.lua", kColourGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  const auto shot = [&](const char* name) { return (dir_ / "shots" / name).string(); };
  // Quoted for the shell: the marker texts hold spaces.
  const auto at = [&](const std::string& when, const char* name) { return " --screenshot '@" + when + ":" + shot(name) + "'"; };
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 120" + at("turned green+0", "at.png") + at("turned green+2", "two.png") +
                 at("turned green+3", "three.png") + at("never logged+0", "never.png") +
                 at("turned green+5000", "late.png")),
            0)
      << PlayerErr();
  EXPECT_EQ(CentrePixel(shot("at.png")), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(CentrePixel(shot("two.png")), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(CentrePixel(shot("three.png")), (std::array<int, 3>{0, 0, 255}));
  EXPECT_FALSE(std::filesystem::exists(shot("never.png")));
  EXPECT_FALSE(std::filesystem::exists(shot("late.png")));
  EXPECT_NE(PlayerErr().find("warning: no screenshot '" + shot("never.png") +
                             "': the run ended before a console message contained \"never logged\""),
            std::string::npos)
      << PlayerErr();
  EXPECT_NE(PlayerErr().find("warning: no screenshot '" + shot("late.png") +
                             "': the run ended before frame 5000 after \"turned green\""),
            std::string::npos)
      << PlayerErr();
}

// Paced or not, every frame of a fixed-dt run advances both engine clocks by exactly the fixed dt.
constexpr const char* kClockGame = R"(
local F = CorvaneFramework
local first, prevNow, prevReal, frames, bad = nil, nil, nil, 0, nil
FrameEvents.Update:Add(function()
  local T = Engine.Time
  first = first or T.delta
  if T.delta ~= first or T.unscaledDelta ~= first or math.abs(first - 0.016) > 1e-7 then
    bad = bad or string.format('frame %d: delta %.9f unscaled %.9f', T.frame, T.delta, T.unscaledDelta)
  end
  if prevNow and (math.abs(T.now - prevNow - first) > 1e-9 or math.abs(T.realSinceStart - prevReal - first) > 1e-9) then
    bad = bad or string.format('frame %d: now moved %.9f', T.frame, T.now - prevNow)
  end
  prevNow, prevReal, frames = T.now, T.realSinceStart, frames + 1
  if frames == 20 then
    if bad then F.Log.error('clock: ' .. bad) end
    Engine.Application.Quit(bad and 8 or 6)
  end
end)
)";

TEST_F(PlayerRunTest, AFixedDtRunPacedByFpsAdvancesEngineTimeByExactlyTheFixedDt) {
  Write("Main.lua", kClockGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  EXPECT_EQ(Play("--fixed-dt 0.016 --fps 400 --frames 100"), 6) << PlayerErr();
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 100"), 6) << PlayerErr();
}

}  // namespace
