#include "framework/lua/lua_manager.h"

#include <fmt/format.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bridge/lua_extensions.h"
#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "framework/core/memory_release.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "framework/lua/corvane_lua_file_utils.h"
#include "framework/lua/script_bindings.h"

namespace CorvaneFramework {

void LuaManager::OnCreate() {
  // Wall time: the engine's own clock only moves between frames, and the whole build happens inside one.
  const auto began = std::chrono::steady_clock::now();
  LuaClient::OnCreate();
  const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  GetEngine().GetConsole().Log(fmt::format("Init lua vm cost time: {}", cost));
  if (bridge::LuaState* state = GetState()) {
    bridge::ScriptWatchdog::Options options;
    options.hardStop = [](const std::string& reason, int exitCode) {
      // A fatal record is in the file, with everything queued before it, when the call returns.
      Log::fatal(reason);
      std::fflush(stderr);
      _exit(exitCode);
    };
    watchdog_ = std::make_unique<bridge::ScriptWatchdog>(state->L(), GetEngine().GetApplication().Watch(),
                                                         std::move(options));
  }
  // Clearing memory starts with a full collection of the script heap.
  memoryStep_ = MemoryRelease::AddStep([this] {
    if (bridge::LuaState* state = GetState()) state->DoString("collectgarbage('collect')", "=ClearMemory");
  });
}

std::unique_ptr<bridge::ScriptLoader> LuaManager::InitLoader() {
  return std::make_unique<CorvaneLuaFileUtils>();
}

void LuaManager::OpenLibs() {
  GetState()->OpenLibrary("lua_extensions", &luaopen_lua_extensions);
}

void LuaManager::Bind(bridge::Binder& binder) {
  RegisterScriptBindings(binder);
}

void LuaManager::StartMain() {
  GetState()->DoFile("Main.lua");
}

void LuaManager::InitStart() {
  if (started_) {
    Log::warn("InitStart ignored: the Lua host has already started");
    return;
  }
  started_ = true;
  FileUtils::AddLuaSearchPath(FileUtils::GetDataPath(), false);
  OnLoadFinished();
}

void LuaManager::Close() {
  watchdog_.reset();
  if (memoryStep_) {
    MemoryRelease::RemoveStep(memoryStep_);
    memoryStep_ = 0;
  }
  Shutdown();
}

void LuaManager::OnDestroy() {
  Close();
}

void LuaManager::OnApplicationQuit() {
  Close();
}

}  // namespace CorvaneFramework
