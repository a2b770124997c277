// Game scripts loading from real bundles: corvane-pack builds the bundles and the manifest of a small
// game and packs a Lua scenario; corvane-player plays it and the scenario quits with 7 when every check
// passed (8 with its failures in game.log).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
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
  int Run(const std::string& scenario, int frames = 600) {
    const fs::path scripts = SCENARIOS;
    fs::copy_file(scripts / "main.lua", dir_ / "src" / "Main.lua");
    fs::copy_file(scripts / scenario, dir_ / "src" / "scenario.lua");
    fs::copy_file(CHECK_SCRIPT, dir_ / "src" / "test" / "check.lua");
    const std::string quiet = " >/dev/null 2>>" + (dir_ / "tools.err").string();
    if (Shell(std::string(CORVANE_PACK) + " bundles " + BUNDLE_GAME + " " + (dir_ / "data").string() + quiet) != 0) return -1;
    if (Shell(std::string(CORVANE_PACK) + " scripts " + (dir_ / "src").string() + " " + (dir_ / "data").string() + quiet) != 0)
      return -2;
    return Shell(std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() + " --persistent " +
                 (dir_ / "persistent").string() + " --fixed-dt 0.02 --frames " + std::to_string(frames) +
                 " >/dev/null 2>" + (dir_ / "player.err").string());
  }
  std::string GameLog() const { return ReadText(dir_ / "persistent" / "Log" / "game.log"); }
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

// What scripts/run-demo does: the demo's scripts and bundles packed together, its login screen shown.
TEST_F(PlayerScenarioTest, DemoGameShowsItsLoginScreenFromItsBundles) {
  const fs::path demo = DEMO_DIR;
  const std::string quiet = " >/dev/null 2>>" + (dir_ / "tools.err").string();
  ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " scripts " + (demo / "scripts").string() + " " + (dir_ / "data").string() + quiet), 0);
  ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " bundles " + (demo / "assets").string() + " " + (dir_ / "data").string() + quiet), 0);
  EXPECT_EQ(Shell(std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() + " --persistent " +
                  (dir_ / "persistent").string() + " --fixed-dt 0.016 --frames 600 --fail-on-error >/dev/null 2>" +
                  (dir_ / "player.err").string()),
            0)
      << Report();
  EXPECT_EQ(Count("demo: login screen shown with 8 widgets and a 16x8 logo"), 1) << Report();
}

}  // namespace
