/*
 * Tests the game manager's screen set-up and the panel that measures and draws the frame rate. The
 * resolution arithmetic is checked on its own, without an engine. The other tests boot an engine
 * and step its loop by hand with fixed frame times, which makes the measured rates predictable.
 * The drawing test renders the screen and counts red pixels by region.
 */
#include <gtest/gtest.h>

#include <vector>

#include "boot_fixture.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "engine/ui/layout/canvas.h"
#include "framework/core/manager_name.h"
#include "framework/core/statistics_panel.h"
#include "framework/lua/lua_manager.h"
#include "framework/resource/resource_manager.h"

namespace CorvaneFramework::testing {
namespace {

// The new height is height * target / width, rounded to a multiple of ten. For 100 x 125 at 100
// that is 125, or 12.5 tens, which becomes 12 tens and so 120.
TEST(ResolutionHeightTest, RoundsHalfToEvenAndToMultiplesOfTen) {
  struct Case {
    float width, height;
    int target, height_out;
  };
  const std::vector<Case> cases = {
      {1080, 2340, 720, 1560},                              // 156 exactly
      {1080, 2400, 720, 1600},       {100, 125, 100, 120},  // 12.5 goes down to the even 12
      {100, 135, 100, 140},                                 // 13.5 goes up to the even 14
      {100, 126, 100, 130},                                 // 12.6
      {1079.2f, 2339.1f, 720, 1560},                        // the native size is rounded up first
      {1080, 1920, 1080, 1920},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameManager::ResolutionHeight(c.width, c.height, c.target), c.height_out)
        << c.width << "x" << c.height << " -> " << c.target;
  }
}

class GameManagerTest : public BootTest {
 protected:
  // A game manager beside the managers it needs at creation.
  GameManager* MakeGameManager() {
    MakeHost();
    CorvaneAppFacade::Instance().AddManager<LuaManager>(ManagerName::Lua);
    CorvaneAppFacade::Instance().AddManager<ResourceManager>(ManagerName::Resource);
    return CorvaneAppFacade::Instance().AddManager<GameManager>(ManagerName::Game);
  }
};

// The game manager is added straight to the host, with no other managers. The failure is reported
// on the console and does not escape AddComponent; the component stays usable, and GetFPS answers
// -1.
TEST_F(GameManagerTest, WithoutAResourceManagerCreationFailsWithAReport) {
  auto* game = MakeHost()->AddComponent<GameManager>();
  EXPECT_EQ(engine_->GetConsole().Count(engine::MessageType::kException), 1u);
  EXPECT_TRUE(ConsoleHas("InitRes failed for 'ResourceManager'"));
  EXPECT_EQ(game->GetFPS(), -1);
}

TEST_F(GameManagerTest, SetResolutionChangesTheScreen) {
  auto* game = MakeGameManager();
  game->SetResolution(720);
  EXPECT_EQ(engine_->GetScreen().Width(), 720);
  EXPECT_EQ(engine_->GetScreen().Height(), 1560);
  EXPECT_TRUE(engine_->GetScreen().FullScreen());
}

// The limit itself counts as narrow: 2000 / 1000 is exactly 2 and gives 0, while 20001 / 10000 is
// 2.0001 and gives 1. The last two ratios are about 2.17 and 1.78.
TEST_F(GameManagerTest, ScreensWiderThanTwoToOneFitTheCanvasByHeight) {
  struct Case {
    int width, height;
    float match;
  } cases[] = {{2000, 1000, 0}, {20001, 10000, 1}, {2340, 1080, 1}, {1280, 720, 0}};
  engine::SceneObject* canvas = engine::SceneObject::Create("UICanvas");
  canvas->SetTag("UICanvas");
  auto* fit = canvas->AddComponent<engine::ScreenFit>();
  for (const Case& c : cases) {
    // The flag and the canvas outlive each pass, so both are put back; otherwise a case could
    // inherit the result of the one before.
    GameManager::initialize = false;
    fit->SetMatch(0);
    // The screen under test is listed last. The 640 x 480 entry has a ratio of 1.33, so using the
    // first mode would fail the cases that expect 1.
    engine_->GetScreen().SetSupportedResolutions({{640, 480, 60}, {c.width, c.height, 60}});
    GameManager* game = MakeGameManager();
    EXPECT_EQ(fit->Match(), c.match) << c.width << "x" << c.height;
    // The host is destroyed at once, not at the end of a frame, because the next pass makes
    // another with the same name.
    engine::Object::DestroyImmediate(&game->Owner());
    Facade::ClearManagers();
  }
}

TEST_F(GameManagerTest, FrameRatePanelAndDesignResolution) {
  auto* game = MakeGameManager();
  game->ShowFPS(true);
  EXPECT_TRUE(game->statisticsPanel()->IsFPSVisible());
  game->setDesignResolution(720, 1280, 1);
  EXPECT_EQ(game->designWidth, 720.0f);
  EXPECT_EQ(game->designHeight, 1280.0f);
  EXPECT_EQ(game->matchMode, 1);

  // The panel can die before the game manager, which must then report -1 and accept ShowFPS
  // without a crash.
  engine::Object::Destroy(game->statisticsPanel());
  Step();
  EXPECT_EQ(game->GetFPS(), -1);
  EXPECT_NO_THROW(game->ShowFPS(true));
}

TEST_F(GameManagerTest, PanelMeasuresEverySixteenFramesOfRealTime) {
  auto* panel = MakeHost()->AddComponent<StatisticsPanel>();
  // Fifteen frames are one short of a measurement, so the panel still shows its starting value of
  // 30.
  Step(15, 0.02f);
  EXPECT_EQ(panel->GetFPS(), 30);
  Step(1, 0.02f);
  // 16 frames in 0.32 s, counted from the panel's creation.
  EXPECT_NEAR(panel->fps, 50.0f, 0.5f);
  // The second measurement covers only its own frames: 16 in 0.16 s is 100 per second. Averaging
  // from the start would give 32 in 0.48 s, about 67.
  Step(16, 0.01f);
  EXPECT_NEAR(panel->fps, 100.0f, 1.0f);
  // The whole-number rate is rounded up, so a measured 49.2 would read 50.
  EXPECT_EQ(panel->GetFPS(), static_cast<int>(std::ceil(panel->fps)));
}

// Red pixels of the screen in the rows and columns given (rows from the top).
int RedPixels(const engine::Texture& t, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const engine::Rgba8 p = t.GetPixel(x, y);
      // Strong red with little green and blue, so white, grey or faintly tinted pixels do not
      // count. The end column and row are excluded.
      if (p.r > 150 && p.g < 60 && p.b < 60) ++n;
    }
  }
  return n;
}

TEST_F(GameManagerTest, ThePanelDrawsTheFrameRateInRedInItsBoxWhileShown) {
  // A fixed size lets the regions below use plain pixel numbers, with 720 and 1280 as the far
  // edges.
  engine_->GetScreen().SetResolution(720, 1280, true);
  auto* panel = MakeHost()->AddComponent<StatisticsPanel>();
  Step(1, 0.02f);
  engine::Texture& shown = engine::RenderScreen(*engine_);
  // "FPS:30.0" at size 30 fills part of the 300 x 50 box 10 pixels from the left, 30 from the top.
  EXPECT_GT(RedPixels(shown, 10, 310, 30, 80), 200);
  // The rows above and below the box and the columns to its left must hold no red. Two pixels next
  // to each edge are left unchecked, rows 28 and 29 for example.
  EXPECT_EQ(RedPixels(shown, 0, 720, 0, 28), 0);
  EXPECT_EQ(RedPixels(shown, 0, 720, 82, 1280), 0);
  EXPECT_EQ(RedPixels(shown, 0, 8, 0, 1280), 0);
  panel->SetFPSVisible(false);
  // A frame is stepped after each change of visibility, before the screen is rendered again.
  Step(1, 0.02f);
  EXPECT_EQ(RedPixels(engine::RenderScreen(*engine_), 0, 720, 0, 1280), 0);
  panel->SetFPSVisible(true);
  Step(1, 0.02f);
  EXPECT_GT(RedPixels(engine::RenderScreen(*engine_), 10, 310, 30, 80), 200);
}

}  // namespace
}  // namespace CorvaneFramework::testing
