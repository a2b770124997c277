#include "tools/player/game_scenes.h"

#include "effects/bindings/effects_bindings.h"
#include "engine/assets/builtin_resources.h"
#include "engine/core/console_marks.h"
#include "engine/core/engine.h"
#include "framework/core/app_const.h"
#include "framework/core/boot/start_scene.h"
#include "framework/log/log.h"

void RegisterGameScenes(engine::Engine& engine) {
  // The packaged data carries the engine's built-in resources in "builtin/" unless a folder was chosen.
  engine::BuiltinResources& builtin = engine::BuiltinResources::Shared();
  if (builtin.Folder().empty()) builtin.SetFolder(engine.GetPaths().packagedPath / "builtin");
  // Before the start scene boots the Lua manager, whose state takes the effects' bindings.
  effects::RegisterEffects();
  // Input and screenshots anchored on what the game logged watch the engine console, which the logger's
  // info and warning records reach only with its console echo on.
  if (engine.GetServices().Find<engine::ConsoleMarks>()) {
    CorvaneFramework::AppConst::LogConsole.store(true);
    if (CorvaneFramework::Log::INIT.load()) CorvaneFramework::Log::Instance().SetLogConsole(true);
  }
  CorvaneFramework::StartScene::Register(engine);
}
