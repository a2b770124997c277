#include "framework/core/boot/start_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout/canvas.h"
#include "framework/core/boot/main.h"
#include "framework/core/manager_name.h"

namespace CorvaneFramework {

void StartScene::Build(engine::Scene& /*scene*/) {
  // The host and the canvas come first, so the boot component's creation finds a complete scene.
  engine::SceneObject* host = engine::SceneObject::Create(ManagerName::Game);
  host->AddComponent<engine::AudioSource>();

  engine::SceneObject* canvas = engine::SceneObject::Create("UICanvas");
  canvas->SetTag("UICanvas");
  // Laid out against a landscape reference screen, fitting the width until the game manager says otherwise.
  auto* fit = canvas->AddComponent<engine::ScreenFit>();
  fit->SetMode(engine::ScreenFit::Mode::kScaleWithScreen);
  fit->SetReferenceSize({1280, 720});
  canvas->AddComponent<engine::Canvas>();
  engine::SceneObject* splash = engine::SceneObject::Create("Image", &canvas->GetTransform());
  splash->SetActive(false);

  engine::SceneObject* boot = engine::SceneObject::Create("Main");
  boot->AddComponent<Main>();
}

void StartScene::Register(engine::Engine& engine) {
  engine.GetScenes().Register(Name, &StartScene::Build);
}

}  // namespace CorvaneFramework
