#pragma once

#include <memory>

#include "bridge/lua_function.h"
#include "bridge/lua_looper.h"
#include "bridge/lua_state.h"
#include "bridge/script_loader.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace bridge {

class Binder;

// The client host: the component that owns the Lua state of the application. Derive from it and override
// the steps below.
//
// Creation (OnCreate): becomes the current client; InitLoader; the state is built; OpenLibs; the stack is
// cleared; every bound class is registered (the engine types, then Bind); LoadLuaFiles; scene loads are
// subscribed to.
// Load finished (OnLoadFinished, called by the owner): the support script runs through the script
// loader, the looper is attached to this object, then StartMain.
// Shut-down (OnDestroy, OnApplicationQuit or Shutdown, once): scene loads are no longer followed, the
// global "OnApplicationQuit" is called when it exists, the scene-loaded function is released, the looper
// destroyed and the state closed.
class LuaClient : public engine::Component {
 public:
  LuaClient();
  ~LuaClient() override;

  // The newest live client, or null.
  static LuaClient* Current();

  // Null before creation and after shut-down.
  LuaState* GetState() const { return state_.get(); }
  ScriptLoader* GetLoader() const;

  void OnLoadFinished();
  void Shutdown();
  bool IsShutDown() const { return shutDown_; }

 protected:
  // The script loader the state reads through; null keeps the installed one.
  virtual std::unique_ptr<ScriptLoader> InitLoader() { return nullptr; }
  // Native libraries beyond LuaJIT's own; the default opens luaopen_lua_extensions.
  virtual void OpenLibs();
  // Registers the classes of the application (the engine types are already registered).
  virtual void Bind(Binder& binder);
  // Scripts to run while building the state; none by default.
  virtual void LoadLuaFiles() {}
  // Runs "Main.lua", calls its global "Main" when present and keeps "OnLevelWasLoaded" for scene loads.
  virtual void StartMain();
  // Calls the kept scene-loaded function with the scene's name.
  virtual void OnSceneLoaded(engine::Scene& scene);

  void OnCreate() override;
  void OnDestroy() override { Shutdown(); }
  void OnApplicationQuit() override { Shutdown(); }

  LuaFunction levelLoaded_;

 private:
  void RunSupportScript();

  std::unique_ptr<ScriptLoader> loader_;
  std::unique_ptr<LuaState> state_;
  engine::Handle<LuaLooper> looper_;
  std::uint64_t sceneLoadedId_ = 0;
  bool shutDown_ = false;
};

}  // namespace bridge
