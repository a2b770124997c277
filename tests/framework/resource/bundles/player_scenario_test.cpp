// Game scripts loading from real bundles: corvane-pack builds the bundles and the manifest of a small
// game and packs a Lua scenario; corvane-player plays it and the scenario quits with 7 when every check
// passed (8 with its failures in game.log).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using corvane_test::ReadText;
using corvane_test::Shell;

class PlayerScenarioTest : public ::testing::Test {
 protected:
  PlayerScenarioTest() : dir_(temp_.path()) {
    fs::create_directories(dir_ / "src" / "test");
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "persistent");
  }

  // Packs the bundles and the scenario, then plays at a fixed step; the player's exit code.
  int Run(const std::string& scenario, int frames = 600, const std::string& extra = "") {
    const fs::path scripts = SCENARIOS;
    fs::copy_file(scripts / "main.lua", dir_ / "src" / "Main.lua");
    fs::copy_file(scripts / scenario, dir_ / "src" / "scenario.lua");
    fs::copy_file(CHECK_SCRIPT, dir_ / "src" / "test" / "check.lua");
    const std::string quiet = " >/dev/null 2>>" + (dir_ / "tools.err").string();
    if (Shell(std::string(CORVANE_PACK) + " bundles " + BUNDLE_GAME + " " + (dir_ / "data").string() + quiet) != 0) return -1;
    if (Shell(std::string(CORVANE_PACK) + " scripts " + (dir_ / "src").string() + " " + (dir_ / "data").string() + quiet) != 0)
      return -2;
    return Shell(std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() + " --persistent " +
                 (dir_ / "persistent").string() + " --fixed-dt 0.02 --frames " + std::to_string(frames) + extra +
                 " >/dev/null 2>" + (dir_ / "player.err").string());
  }
  std::string GameLog() const { return ReadText(dir_ / "persistent" / "Log" / "game.log"); }
  std::string PlayerErr() const { return ReadText(dir_ / "player.err"); }
  std::string Report() const { return ReadText(dir_ / "tools.err") + ReadText(dir_ / "player.err") + GameLog(); }
  int Count(const std::string& text) const {
    const std::string log = GameLog();
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  corvane_test::TempDir temp_{"corvane-resource-scenario"};
  fs::path dir_;
};

TEST_F(PlayerScenarioTest, LoadsByGroupReleasesAndDelays) {
  EXPECT_EQ(Run("loads.lua"), 7) << Report();
  EXPECT_EQ(Count("assetbundle loop depend abName:b.bundle, a.bundle"), 1) << GameLog();
  EXPECT_EQ(Count("unknown component type 'NoSuchComponent'"), 0) << "console warnings stay on the console";
  EXPECT_NE(GameLog().find("[rmgr]open bundle abName:"), std::string::npos) << GameLog();
}

TEST_F(PlayerScenarioTest, ChecksumTaskReportsOnceAtItsEnd) {
  const fs::path persistent = dir_ / "persistent";
  fs::create_directories(persistent / "upd" / "sub");
  corvane_test::WriteText(persistent / "upd" / "one.txt", "one\n");
  corvane_test::WriteText(persistent / "upd" / "sub" / "three.txt", "three\n");
  corvane_test::WriteText(persistent / "diff.txt",
                          "# three files\n"
                          "5bbf5a52328e7439ae6e719dfe712200 one.txt\n"
                          "c193497a1a06b2c72230e6146ff47080 two.txt\n"
                          "febe6995bad457991331348f7b9c85fa sub/three.txt\n");
  corvane_test::WriteText(persistent / "diff_ok.txt",
                          "\xEF\xBB\xBF" "5bbf5a52328e7439ae6e719dfe712200 one.txt\r\n"
                          "febe6995bad457991331348f7b9c85fa  sub/three.txt\n");
  EXPECT_EQ(Run("checksum.lua", 10000000), 7) << Report();
}

TEST_F(PlayerScenarioTest, ScenesFromBundlesAndAFrameAnimation) {
  EXPECT_EQ(Run("scenes.lua"), 7) << Report();
  EXPECT_EQ(Count("kite asset is null"), 0) << GameLog();
}

// A screen saved as a prefab (panel, title, button, text field) cloned twice onto the canvas: the scenario
// checks the components, the references of each clone and the clicks; the screenshot shows the panels'
// sprite times colour and the buttons' backgrounds where the layout puts them; each bad setting of the bad
// prefab is a console warning naming the prefab, the object and the key.
TEST_F(PlayerScenarioTest, AScreenFromAPrefabWorksInEachCloneAndBadSettingsOnlyWarn) {
  const fs::path shot = dir_ / "screen.png";
  ASSERT_EQ(Run("screen.lua", 600, " --screenshot 30:" + shot.string()), 7) << Report();
  const corvane_test::Screenshot image = corvane_test::Screenshot::Read(shot);
  ASSERT_EQ(image.Width(), 1280);
  ASSERT_EQ(image.Height(), 720);
  const auto pixel = [&](int x, int y) { return image.Rgb(x, y); };
  const struct {
    int x, y;
    std::array<int, 3> rgb;
  } cases[] = {
      {150, 220, {128, 255, 0}},  // first panel: its yellow sprite times [0.5, 1, 1]
      {530, 500, {128, 255, 0}},
      {750, 220, {128, 255, 0}},  // the second clone's panel
      {250, 240, {255, 0, 0}},    // the first button's background
      {850, 240, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto got = pixel(c.x, c.y);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.rgb[i], 1) << c.x << "," << c.y << " channel " << i;
  }
  EXPECT_NE(pixel(640, 600), pixel(150, 220)) << "nothing of the panels between and above them";

  const std::string where = " in 'Assets/Res/UI/Screen/Bad.prefab')";
  const std::string warnings[] = {
      "unknown component type 'NoSuchWidget' on 'Bad' skipped (in 'Assets/Res/UI/Screen/Bad.prefab')",
      "unknown setting skipped (setting 'colour' of Image on 'Bad/UnknownKey'" + where,
      "bad setting skipped: not a number: \"big\" (setting 'fontSize' of Text on 'Bad/WrongType'" + where,
      "bad setting skipped: not a colour [r, g, b, a]: [1,0] (setting 'color' of Image on 'Bad/BadColour'" + where,
      "bad setting skipped: not one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, "
      "LowerLeft, LowerCenter, LowerRight: \"Middle\" (setting 'alignment' of Text on 'Bad/BadEnum'" + where,
      "reference 'Nowhere/Else' names no object of the tree (setting 'target' of Button on 'Bad/MissingRef'" + where,
      "bad setting skipped: 'Bad' has no component of the kind the setting needs (setting 'view' of TextField on "
      "'Bad/WrongKind'" + where,
      "bad setting skipped: not an object reference {\"ref\": \"Child/Grandchild\"}: \"Label\" (setting 'view' of "
      "TextField on 'Bad/NotARef'" + where,
      "(setting 'characterLimit' of TextField on 'Bad/Refused'" + where,
      "asset reference 'Assets/Res/Data/hello.txt' of 'MissingAsset' is not in an open bundle (setting 'sprite' of "
      "Image on 'Bad/MissingAsset'" + where,
  };
  const std::string err = PlayerErr();
  for (const std::string& w : warnings) EXPECT_NE(err.find(w), std::string::npos) << w << "\n" << err;
  for (const char* good : {"Screen.prefab", "Widgets.prefab"}) {
    EXPECT_EQ(err.find(good), std::string::npos) << good << " warns of nothing\n" << err;
  }
}

// What scripts/run-demo does: the demo's scripts and bundles packed together, its login screen shown.
TEST_F(PlayerScenarioTest, DemoGameShowsItsLoginScreenFromItsBundles) {
  const fs::path demo = DEMO_DIR;
  const std::string quiet = " >/dev/null 2>>" + (dir_ / "tools.err").string();
  ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " scripts " + (demo / "scripts").string() + " " + (dir_ / "data").string() + quiet), 0);
  ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " bundles " + (demo / "bundles").string() + " " + (dir_ / "data").string() + quiet), 0);
  EXPECT_EQ(Shell(std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() + " --persistent " +
                  (dir_ / "persistent").string() + " --fixed-dt 0.016 --frames 600 --fail-on-error >/dev/null 2>" +
                  (dir_ / "player.err").string()),
            0)
      << Report();
  EXPECT_EQ(Count("demo: login screen shown with 4 widgets and a 16x8 logo"), 1) << Report();
}

}  // namespace
