/*
 * Boots the game from the start scene in two timed steps, first the splash and then the facade's
 * start-up, which leads to the creation of the managers.
 */
#include "framework/core/boot/main.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/boot/start_up_command.h"
#include "framework/core/corvane_app_facade.h"

namespace CorvaneFramework {

void Main::OnCreate() {
  // Has to come before StartGame, because the start-up command is looked up by its registered
  // name.
  StartUpCommand::Register();
  ScheduleCall(kSplashDelay, [this] { DisplaySplash(); });
  // With the splash due at 0.05 s, it gets about 0.25 s before the start-up work begins.
  ScheduleCall(kStartDelay, [this] { StartGame(); });
}

void Main::DisplaySplash() {
  engine::SceneObject* canvas = engine::SceneObject::FindWithTag("UICanvas");
  if (canvas == nullptr) return;
  engine::Transform* image = canvas->GetTransform().Find("Image");
  if (image == nullptr) return;
  image->Owner().SetActive(true);
}

void Main::StartGame() {
  engine::Engine& engine = GetEngine();
  const engine::Screen& screen = engine.GetScreen();
  const engine::Resolution current = screen.CurrentResolution();
  engine.GetConsole().Log(fmt::format("curr resolution {} x {}  {} x {}", screen.Width(), screen.Height(),
                                      current.width, current.height));
  CorvaneAppFacade::Instance().StartUp();
  engine.GetConsole().Log("Game Started");
}

}  // namespace CorvaneFramework
