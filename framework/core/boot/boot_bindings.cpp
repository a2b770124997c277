/*
 * Exposes the game manager to scripts on top of the core's shared classes, so a single call gives
 * a state both.
 */
#include "framework/core/boot/boot_bindings.h"

#include "bridge/binder.h"
#include "framework/core/app_bindings.h"
#include "framework/core/boot/game_manager.h"
#include "framework/core/statistics_panel.h"

namespace CorvaneFramework {

void RegisterBootBindings(bridge::Binder& binder) {
  // The core's shared pieces come with the boot, which every running game has.
  RegisterAppBindings(binder);
  // Reading statisticsPanel wraps the current pointer in a new Handle, while assigning takes a raw
  // pointer that the game manager puts into its own Handle.
  binder.Class<GameManager, engine::Component>("CorvaneFramework.GameManager")
      .Method("InitRes", &GameManager::InitRes)
      .Method("ShowFPS", &GameManager::ShowFPS)
      .Method("GetFPS", &GameManager::GetFPS)
      .Method("setDesignResolution", &GameManager::setDesignResolution)
      .Method("SetResolution", &GameManager::SetResolution)
      .Property(
          "statisticsPanel",
          [](const GameManager& game) { return engine::Handle<StatisticsPanel>(game.statisticsPanel()); },
          [](GameManager& game, StatisticsPanel* panel) { game.statisticsPanel(panel); });
}

}  // namespace CorvaneFramework
