#include "tools/player/game_scenes.h"

#include "engine/core/engine.h"

void RegisterGameScenes(engine::Engine& engine) {
  // Until the framework's boot scene exists, the start scene is empty.
  engine.GetScenes().Register("Start", [](engine::Scene&) {});
}
