// The engine context: owns the loop, scenes, time, console, settings, paths, screen, application and
// the services of other rooms (the host activity among them).
//
// Constructing an Engine makes it the current one (Engine::Current()) until it is destroyed, when the
// previous current engine (if any) comes back; code without a reference (framework managers, bindings)
// uses Current(). Tests build one Engine per test. Everything here is main-thread only, except the
// Console, which any thread may write to.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/frame_time.h"
#include "engine/core/handle.h"
#include "engine/core/loop.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/settings.h"

namespace engine {

class Object;

struct EngineConfig {
  Paths paths = Paths::Defaults();
  Platform platform = Platform::kDesktop;
  int screenWidth = 1280;
  int screenHeight = 720;
  float fixedDelta = 0.02f;
  // Opens the stored settings in paths.persistentPath when that directory exists.
  bool persistentSettings = true;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Throws std::logic_error when no engine exists.
  static Engine& Current();
  static Engine* CurrentOrNull();

  Loop& GetLoop() { return *loop_; }
  Time& GetTime() { return time_; }
  Scenes& GetScenes() { return *scenes_; }
  Console& GetConsole() { return console_; }
  Settings& GetSettings() { return settings_; }
  Paths& GetPaths() { return paths_; }
  Screen& GetScreen() { return screen_; }
  Application& GetApplication() { return application_; }
  Services& GetServices() { return services_; }

  // Deferred destruction (Object::Destroy lands here).
  void DestroyLater(Object* obj, float delaySeconds);
  // Carries out the destructions that are due; the loop calls it at the end of every frame.
  void RunDestructions();

  // Application events for every live component: OnApplicationPause / OnApplicationFocus.
  void RaisePause(bool paused);
  void RaiseFocus(bool focused);

  // OnApplicationQuit on every component, then every scene destroyed and settings saved. The destructor
  // does it when it was not done; safe to call twice.
  void Shutdown();
  bool IsShutDown() const { return shutDown_; }

 private:
  struct PendingDestroy {
    ObjectId id;
    double due;
  };
  template <class F>
  void ForEachComponent(F&& f);

  Console console_;
  Time time_;
  Paths paths_;
  Screen screen_;
  Application application_;
  Settings settings_;
  std::unique_ptr<Loop> loop_;
  std::unique_ptr<Scenes> scenes_;
  Services services_;
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<PendingDestroy> destroyScratch_;
  bool shutDown_ = false;
};

}  // namespace engine
