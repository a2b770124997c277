#pragma once

#include <memory>

#include "bridge/lua_client.h"
#include "bridge/script_watchdog.h"

namespace CorvaneFramework {

// Owns the Lua host. Created fourth at start-up: the state is built at creation (the script loader
// installed, the extension library opened, every script-visible class registered) but nothing runs until
// the game manager calls InitStart, once resources are initialised.
class LuaManager : public bridge::LuaClient {
 public:
  // Null before creation and once the host has shut down.
  bridge::LuaState* GetLuaState() const { return GetState(); }

  // Adds the packaged data directory to the back of the Lua search paths, then starts the state (support
  // script, looper) and runs "Main.lua". A Lua error of Main.lua comes back as bridge::LuaError. Runs
  // once: later calls only warn, since running the entry script twice would set the game up twice.
  void InitStart();
  // Shuts the Lua host down (on destruction, on quit, and when the game manager goes away). Safe twice.
  void Close();

  bool IsStarted() const { return started_; }
  bool IsClosed() const { return IsShutDown(); }

 protected:
  std::unique_ptr<bridge::ScriptLoader> InitLoader() override;
  void OpenLibs() override;
  void Bind(bridge::Binder& binder) override;
  void LoadLuaFiles() override {}
  void StartMain() override;

  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  bool started_ = false;
  std::uint64_t memoryStep_ = 0;
  // Stops a script that runs past the frame limit or ignores a stop request; gone before the state.
  std::unique_ptr<bridge::ScriptWatchdog> watchdog_;
};

}  // namespace CorvaneFramework
