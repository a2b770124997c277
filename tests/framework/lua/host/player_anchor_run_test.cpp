// Runs anchored on what the game logged, through the real player: input lines and screenshots placed
// after a marker the script writes at a frame of its own choosing, typed text reaching the text field a
// tap began editing, bad anchored lines and screenshot forms refused, and the engine clock of a paced
// fixed-dt run.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/lua/host/player_run_fixture.h"
#include "tests/support/files.h"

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

}  // namespace
