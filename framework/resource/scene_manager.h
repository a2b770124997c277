#pragma once

#include <string>

#include "bridge/lua_function.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Switches the engine scene for the scripts once the scene's bundle is open.
class SceneManager : public CorvaneManager {
 public:
  // Loads the named scene (replacing the current one) at the next frame, gives its main camera a
  // CameraScale when it has none (when a linked layer offers that type), then calls func with the new active scene once and lets it go. A scene
  // the engine does not know is the engine's console error and func is not called.
  void LoadSceneAsync(const std::string& sceneName, bridge::LuaFunction func);
  engine::Handle<engine::Scene> GetActiveScene();

 private:
  engine::Routine SwitchScene(std::string sceneName, bridge::LuaFunction func);
};

}  // namespace CorvaneFramework
