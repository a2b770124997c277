/*
 * Runs one Lua state from creation to close on behalf of an engine component. OnCreate builds the
 * state and registers the bindings, and OnLoadFinished later runs the main script against them.
 * Shutdown releases what points into the state before closing it, and its body runs once. A
 * file-scope pointer names the current client, and each OnCreate overwrites it.
 */
#include "bridge/lua_client.h"

#include <lua.hpp>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_extensions.h"
#include "bridge/lua_looper.h"
#include "bridge/module_search.h"
#include "bridge/support_script.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace bridge {

namespace {
LuaClient* g_current = nullptr;
}

LuaClient::LuaClient() = default;

LuaClient::~LuaClient() {
  // A newer client may have taken over, so the pointer is cleared only while it still names this
  // one.
  if (g_current == this) g_current = nullptr;
}

LuaClient* LuaClient::Current() {
  return g_current;
}

ScriptLoader* LuaClient::GetLoader() const {
  return state_ ? state_->Loader() : nullptr;
}

void LuaClient::OpenLibs() {
  state_->OpenLibrary("lua_extensions", &luaopen_lua_extensions);
}

void LuaClient::Bind(Binder&) {}

void LuaClient::OnCreate() {
  g_current = this;
  loader_ = InitLoader();
  state_ = std::make_unique<LuaState>();
  // The state keeps a raw pointer, so loader_ must outlive state_.
  if (loader_) state_->SetLoader(loader_.get());
  OpenLibs();
  lua_settop(state_->L(), 0);
  {
    Binder binder(*state_);
    binder.SetSource("engine");
    RegisterEngineBindings(binder);
    binder.SetSource("");
    Bind(binder);
  }
  LoadLuaFiles();
  // The callback captures this, so the id is kept for Shutdown to unsubscribe; 0 means not
  // subscribed.
  sceneLoadedId_ =
      GetEngine().GetScenes().SubscribeLoaded([this](engine::Scene& scene) { OnSceneLoaded(scene); });
}

void LuaClient::RunSupportScript() {
  // Through the loader like every script (so packed games carry it); a loader without it still gets the
  // built-in copy, with a warning, so frame events never silently vanish.
  ScriptLoader* loader = state_->Loader();
  if (auto bytes = loader ? loader->ReadFile(kSupportScriptName) : std::nullopt) {
    const std::string_view chunk(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    state_->DoString(chunk, LuaState::ChunkName(kSupportScriptName));
    return;
  }
  GetEngine().GetConsole().Warning(std::string("bridge support script '") + kSupportScriptName +
                                   "' not found through the script loader; using the built-in copy");
  // Uses the same chunk name as the loaded copy, so tracebacks read alike whichever ran.
  state_->DoString(SupportScriptSource(), LuaState::ChunkName(kSupportScriptName));
}

void LuaClient::OnLoadFinished() {
  if (!state_ || shutDown_) return;
  // Must run before Attach, which looks up the FrameEvents tables and keeps what it finds.
  RunSupportScript();
  if (!looper_) {
    LuaLooper* looper = Owner().AddComponent<LuaLooper>();
    looper->Attach(*state_);
    looper_ = engine::Handle<LuaLooper>(looper);
  }
  StartMain();
}

void LuaClient::StartMain() {
  state_->DoFile("Main.lua");
  state_->GetFunction("Main").Call();
  // Looked up after Main returns, so a handler defined inside Main is found too.
  levelLoaded_ = state_->GetFunction("OnLevelWasLoaded");
}

void LuaClient::OnSceneLoaded(engine::Scene& scene) {
  if (levelLoaded_.IsAlive()) levelLoaded_.Call(scene.Name());
}

void LuaClient::Shutdown() {
  if (shutDown_) return;
  // Set before any script runs, so a Shutdown nested in the quit handler returns at once.
  shutDown_ = true;
  if (sceneLoadedId_) {
    if (engine::Engine* engine = engine::Engine::CurrentOrNull())
      engine->GetScenes().UnsubscribeLoaded(sceneLoadedId_);
    sceneLoadedId_ = 0;
  }
  if (state_) {
    // A script failing in its quit handler must not keep the state from closing.
    try {
      state_->GetFunction("OnApplicationQuit").Call();
    } catch (...) {
      if (engine::Engine* engine = engine::Engine::CurrentOrNull()) {
        engine->GetConsole().ReportException(std::current_exception(), "OnApplicationQuit");
      }
    }
  }
  // Released while the state is still open, so the registry slot is really freed.
  levelLoaded_.Dispose();
  if (LuaLooper* looper = looper_.Get()) {
    looper->Detach();
    engine::Object::Destroy(looper);
  }
  looper_.Reset();
  // When a Lua call is still running, Close only marks the state, and the real close follows once
  // that call has finished.
  if (state_) state_->Close();
  state_.reset();
  loader_.reset();
  if (g_current == this) g_current = nullptr;
}

}  // namespace bridge
