#include "bridge/lua_state.h"

#include "bridge/module_search.h"
#include "bridge/script_loader.h"
#include "bridge/state_core.h"
#include "bridge/value_convert.h"

namespace bridge {

namespace {
// Registry key under which a state keeps its owner.
char g_ownerKey;

// Walks a dotted path (argument 1) from the globals with ordinary indexing, so class tables answer
// through their metatables; returns the value or nil. Run protected: an __index may raise.
int WalkPath(lua_State* L) {
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  std::string_view path(text, length);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  while (true) {
    const size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, part.data(), part.size());
    lua_gettable(L, -2);
    if (dot == std::string_view::npos) return 1;
    path.remove_prefix(dot + 1);
  }
}

// Leaves the value at `path` (nil when missing or when a lookup failed) on top.
void PushPath(lua_State* L, std::string_view path) {
  lua_pushcfunction(L, WalkPath);
  lua_pushlstring(L, path.data(), path.size());
  if (lua_pcall(L, 1, 1, 0) != 0) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}
}  // namespace

LuaState::LuaState() : core_(detail::NewCore()) {
  lua_State* L = luaL_newstate();
  if (!L) throw std::runtime_error("Lua state creation failed: out of memory");
  core_->L = L;
  core_->owner = this;
  core_->alive = true;
  detail::RegisterCore(L, core_.get());
  luaL_openlibs(L);
  detail::InstallModuleSearch(L);
}

LuaState::~LuaState() {
  Close();
}

lua_State* LuaState::L() const {
  return core_->alive ? core_->L : nullptr;
}

bool LuaState::IsAlive() const {
  return core_->alive;
}

void LuaState::Close() {
  if (!core_->alive) return;
  core_->alive = false;
  if (core_->running > 0) {
    core_->closePending = true;
    return;
  }
  detail::CloseNow(*core_);
}

void LuaState::SetLoader(ScriptLoader* loader) {
  loader_ = loader;
}

ScriptLoader* LuaState::Loader() const {
  return loader_ ? loader_ : ScriptLoader::Installed();
}

void LuaState::OpenLibrary(const char* name, int (*open)(lua_State*)) {
  lua_State* L = this->L();
  if (!L) throw LuaError("Lua state is closed", "");
  detail::RunningScope scope(core_.get());
  const int base = lua_gettop(L);
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  detail::ProtectedCall(L, 1, 1);
  if (!lua_isnil(L, -1)) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
  }
  lua_settop(L, base);
}

void LuaState::DoFile(const std::string& fileName) {
  lua_State* L = this->L();
  if (!L) throw LuaError("Lua state is closed", "");
  detail::RunningScope scope(core_.get());
  const int base = lua_gettop(L);
  detail::LoadScript(L, Loader(), fileName);  // throws LuaError with the stack as it was
  detail::ProtectedCall(L, 0, 0);
  lua_settop(L, base);
}

LuaValue LuaState::Require(const std::string& moduleName) {
  lua_State* L = this->L();
  if (!L) throw LuaError("Lua state is closed", "");
  detail::RunningScope scope(core_.get());
  const int base = lua_gettop(L);
  lua_getglobal(L, "require");
  lua_pushlstring(L, moduleName.data(), moduleName.size());
  detail::ProtectedCall(L, 1, 1);
  LuaValue value = detail::ToLuaValue(L, -1);
  lua_settop(L, base);
  return value;
}

std::vector<LuaValue> LuaState::DoString(std::string_view code, const std::string& chunkName) {
  lua_State* L = this->L();
  if (!L) throw LuaError("Lua state is closed", "");
  detail::RunningScope scope(core_.get());
  const int base = lua_gettop(L);
  if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0) {
    std::string message = detail::ErrorText(L, -1);
    lua_settop(L, base);
    throw LuaError(std::move(message), "");
  }
  detail::ProtectedCall(L, 0, LUA_MULTRET);
  std::vector<LuaValue> results;
  for (int i = base + 1; i <= lua_gettop(L); ++i) results.push_back(detail::ToLuaValue(L, i));
  lua_settop(L, base);
  return results;
}

void LuaState::ReleaseQueued() {
  detail::ReleaseQueued(*core_);
}

LuaValue LuaState::GetGlobal(std::string_view path) const {
  lua_State* L = this->L();
  if (!L) return LuaValue();
  PushPath(L, path);
  LuaValue value = detail::ToLuaValue(L, -1);
  lua_pop(L, 1);
  return value;
}

LuaFunction LuaState::GetFunction(std::string_view path) const {
  return GetGlobal(path).Function();
}

LuaTable LuaState::GetTable(std::string_view path) const {
  return GetGlobal(path).Table();
}

void LuaState::SetGlobal(std::string_view name, const LuaArg& value) {
  lua_State* L = this->L();
  if (!L) return;
  const int base = lua_gettop(L);
  lua_pushlstring(L, name.data(), name.size());
  try {
    value.Push(L);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  lua_rawset(L, LUA_GLOBALSINDEX);
}

std::string LuaState::ChunkName(std::string_view fileName) {
  if (!fileName.empty() && fileName.front() == '/') fileName.remove_prefix(1);
  std::string name = "@";
  name.append(fileName);
  if (!name.ends_with(".lua")) name += ".lua";
  return name;
}

LuaState* LuaState::From(lua_State* L) {
  detail::StateCore* core = detail::CoreOf(L);
  return core ? core->owner : nullptr;
}

namespace detail {

StateCore* CoreOf(lua_State* L) {
  if (!L) return nullptr;
  lua_pushlightuserdata(L, &g_ownerKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* core = static_cast<StateCore*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return core;
}

void RegisterCore(lua_State* L, StateCore* core) {
  lua_pushlightuserdata(L, &g_ownerKey);
  lua_pushlightuserdata(L, core);
  lua_rawset(L, LUA_REGISTRYINDEX);
  // The handler is a small Lua function around the C one: after a runaway recursion the stack has no
  // room left for a C function (each needs LUA_MINSTACK free slots), and calling one as the handler
  // itself would fail with "error in error handling", losing the error. The Lua wrapper fits, tries the
  // full traceback under its own pcall, and otherwise hands on the error as it is (a stack overflow's
  // message already says where it happened). Built before the standard libraries, so pcall comes from
  // the base library opened here for it.
  static constexpr char kHandler[] =
      "local traceback, pcall = ... "
      "return function(e) local ok, text = pcall(traceback, e) if ok then return text end return e end";
  lua_pushcfunction(L, luaopen_base);
  lua_call(L, 0, 0);
  if (luaL_loadbuffer(L, kHandler, sizeof kHandler - 1, "=traceback") == 0) {
    lua_pushcfunction(L, TracebackHandler);
    lua_getfield(L, LUA_GLOBALSINDEX, "pcall");
    lua_call(L, 2, 1);
  } else {
    lua_pop(L, 1);
    lua_pushcfunction(L, TracebackHandler);
  }
  core->tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void CloseNow(StateCore& core) {
  lua_State* L = core.L;
  // References read as dead from here on, including those released by finalizers during the close.
  core.alive = false;
  core.closePending = false;
  core.L = nullptr;
  core.tracebackRef = LUA_NOREF;
  if (L) lua_close(L);
}

std::shared_ptr<StateCore> NewCore() {
  return std::shared_ptr<StateCore>(new StateCore, [](StateCore* core) {
    if (core->running > 0) {
      core->orphaned = true;
    } else {
      delete core;
    }
  });
}

void RunningScope::ThrowTooDeep() {
  throw LuaError("C stack overflow", "");
}

void RunningScope::Finish(StateCore* core) {
  // Counted as running again while closing, so that a reference released by a finalizer during the
  // close cannot free the core under this call.
  ++core->running;
  if (core->closePending) CloseNow(*core);
  --core->running;
  if (core->orphaned) delete core;
}

}  // namespace detail

}  // namespace bridge
