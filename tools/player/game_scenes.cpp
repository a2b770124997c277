#include "tools/player/game_scenes.h"

#include "effects/bindings/effects_bindings.h"
#include "engine/assets/builtin_resources.h"
#include "engine/core/engine.h"
#include "framework/core/boot/start_scene.h"

void RegisterGameScenes(engine::Engine& engine) {
  // The packaged data carries the engine's built-in resources in "builtin/" unless a folder was chosen.
  engine::BuiltinResources& builtin = engine::BuiltinResources::Shared();
  if (builtin.Folder().empty()) builtin.SetFolder(engine.GetPaths().packagedPath / "builtin");
  // Before the start scene boots the Lua manager, whose state takes the effects' bindings.
  effects::RegisterEffects();
  CorvaneFramework::StartScene::Register(engine);
}
