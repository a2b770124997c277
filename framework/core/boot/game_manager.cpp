/*
 * Carries start-up from the finished manager list to running Lua, and picks the render resolution.
 * Creation measures the native screen, starts resource initialisation and adds a hidden frame-rate
 * panel. When the resources report ready, a routine waits for the end of the frame and starts the
 * Lua host. SetResolution reads the size that Init measured, so Init has to run before it.
 */
#include "framework/core/boot/game_manager.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout/canvas.h"
#include "framework/log/log.h"
#include "framework/lua/lua_manager.h"
#include "framework/resource/resource_manager.h"

namespace CorvaneFramework {

void GameManager::OnCreate() {
  Init();
  StatisticsPanel* panel = Owner().AddComponent<StatisticsPanel>();
  panel->SetFPSVisible(false);
  statisticsPanel_ = engine::Handle<StatisticsPanel>(panel);
}

void GameManager::Init() {
  if (initialize) return;
  engine::Engine& engine = GetEngine();
  engine::Screen& screen = engine.GetScreen();
  // The last listed mode counts as the native size. back() on an empty list is undefined, so the
  // screen's current size stands in for it.
  const auto& supported = screen.SupportedResolutions();
  if (supported.empty()) {
    standardWidth = static_cast<float>(screen.Width());
    standardHeight = static_cast<float>(screen.Height());
  } else {
    standardWidth = static_cast<float>(supported.back().width);
    standardHeight = static_cast<float>(supported.back().height);
  }
  engine::SceneObject::KeepAcrossScenes(&Owner());
  InitRes();
  screen.SetSleepTimeout(engine::Screen::kNeverSleep);
  // Screens wider than 2:1 fit the UI canvas by height, so the sides are cut rather than the top.
  if (standardHeight > 0 && standardWidth / standardHeight > 2.0f) {
    if (engine::SceneObject* canvas = engine::SceneObject::FindWithTag("UICanvas")) {
      if (auto* fit = canvas->GetComponent<engine::ScreenFit>()) fit->SetMatch(1);
    }
  }
}

void GameManager::InitRes() {
  CorvaneFramework::ResourceManager* resources = ResManager();
  // The engine reports what escapes a creation step, so a missing manager is an error, not a crash.
  if (resources == nullptr)
    throw std::runtime_error("InitRes failed for 'ResourceManager': it is not registered");
  // The callback holds a bare this, so the game manager has to be alive when initialisation
  // completes.
  resources->Initialize("StreamingAssets", [this] {
    Log::info("ResManager Initialize OK!!!");
    StartRoutine(StartLuaAtEndOfFrame());
  });
}

engine::Routine GameManager::StartLuaAtEndOfFrame() {
  co_await engine::EndOfFrame{};
  CorvaneFramework::LuaManager* lua = LuaManager();
  if (lua == nullptr) throw std::runtime_error("InitStart failed for 'LuaManager': it is not registered");
  // The game is marked as started before InitStart runs. The initialize flag is set last, so an
  // exception from InitStart leaves it false and a later Init does its full work again.
  GetEngine().GetApplication().MarkGameStarted();
  lua->InitStart();
  initialize = true;
}

void GameManager::ShowFPS(bool visible) {
  if (StatisticsPanel* panel = statisticsPanel_.Get()) panel->SetFPSVisible(visible);
}

int GameManager::GetFPS() {
  StatisticsPanel* panel = statisticsPanel_.Get();
  return panel ? panel->GetFPS() : -1;
}

void GameManager::setDesignResolution(int width, int height, int mode) {
  designWidth = static_cast<float>(width);
  designHeight = static_cast<float>(height);
  matchMode = mode;
}

int GameManager::ResolutionHeight(float width, float height, int targetPixel) {
  const double w = std::ceil(width);
  const double h = std::ceil(height);
  // The division by 10 makes the rounding below work in steps of ten pixels. A 2400 x 1080 screen
  // at 1280 gives 57.6, which becomes 58 and a height of 580. On a 1024 x 1024 screen, 1245 gives
  // 124.5 and stays at 1240, while 1235 gives 123.5 and rises to 1240.
  const double v = targetPixel / w * h / 10.0;
  // Ties go to the even neighbour, whatever rounding mode the process runs in.
  double rounded = std::floor(v);
  const double fraction = v - rounded;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  return static_cast<int>(rounded) * 10;
}

void GameManager::SetResolution(int targetPixel) {
  Log::infoFormat("origin resolution {0} x {1}, targetPixel: {2}", standardWidth, standardHeight,
                  targetPixel);
  const int height = ResolutionHeight(standardWidth, standardHeight, targetPixel);
  GetEngine().GetScreen().SetResolution(targetPixel, height, true);
  // Goes into the log line only; 1280 on a 1920 wide screen reads about 0.667.
  const double scale = static_cast<double>(targetPixel) / std::ceil(standardWidth);
  Log::infoFormat("set resolution {0} x {1}  scale {2}", targetPixel, height, scale);
}

void GameManager::OnDestroy() {
  if (CorvaneFramework::LuaManager* lua = LuaManager()) lua->Close();
  GetEngine().GetConsole().Log("~GameManager was destroyed");
}

}  // namespace CorvaneFramework
