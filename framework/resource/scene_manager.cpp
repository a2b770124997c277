/*
 * Switches scenes in a routine: it starts the load, waits for it, fits the main camera, then calls
 * the script once with the new active scene, or not at all when the load fails.
 */
#include "framework/resource/scene_manager.h"

#include "engine/assets/bundles/component_factory.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace CorvaneFramework {

void SceneManager::LoadSceneAsync(const std::string& sceneName, bridge::LuaFunction func) {
  StartRoutine(SwitchScene(sceneName, std::move(func)));
}

// The parameters are taken by value because the routine can outlive the call of LoadSceneAsync
// that supplied them.
engine::Routine SceneManager::SwitchScene(std::string sceneName, bridge::LuaFunction func) {
  auto op = GetEngine().GetScenes().LoadAsync(sceneName);
  co_await engine::WaitFor(op);
  if (op->Failed()) {
    func.Dispose();
    co_return;
  }
  if (engine::SceneObject* camera = engine::SceneObject::FindWithTag("MainCamera")) {
    // The camera fitting sits in a layer above this one and offers itself by type name.
    engine::assets::ComponentFactory::Shared().Ensure(*camera, "CameraScale");
  }
  bridge::LuaFunction call = std::move(func);
  call.Call(GetActiveScene());
  call.Dispose();
}

engine::Handle<engine::Scene> SceneManager::GetActiveScene() {
  return engine::Handle<engine::Scene>(&GetEngine().GetScenes().Active());
}

}  // namespace CorvaneFramework
