#include "bridge/module_search.h"

#include <exception>
#include <optional>
#include <vector>

#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "bridge/script_loader.h"
#include "bridge/state_core.h"

namespace bridge::detail {

namespace {

enum class ReadStatus { Loaded, NotFound, LoadError };

// Reads and loads a chunk without raising Lua errors: the chunk or an error text ends on the stack. The
// callers raise only after this returns, once no C++ object with a destructor is alive.
ReadStatus ReadChunk(lua_State* L, ScriptLoader* loader, const std::string& fileName) noexcept {
  try {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (loader) bytes = loader->ReadFile(fileName);
    if (!bytes) {
      lua_pushfstring(L, "no script '%s' from the script loader", fileName.c_str());
      return ReadStatus::NotFound;
    }
    const std::string chunk = LuaState::ChunkName(fileName);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunk.c_str()) != 0) {
      return ReadStatus::LoadError;
    }
    return ReadStatus::Loaded;
  } catch (const std::exception& e) {
    lua_pushfstring(L, "reading script '%s' failed: %s", fileName.c_str(), e.what());
  } catch (...) {
    lua_pushfstring(L, "reading script '%s' failed", fileName.c_str());
  }
  return ReadStatus::LoadError;
}

ScriptLoader* LoaderOf(lua_State* L) {
  LuaState* state = LuaState::From(L);
  return state ? state->Loader() : ScriptLoader::Installed();
}

std::string ModuleFileName(const char* moduleName) {
  std::string name = moduleName;
  for (char& c : name) {
    if (c == '.') c = '/';
  }
  return name;
}

// package.loaders entry: the loaded chunk, or a "\n\t..." line for require's not-found message.
int SearchModule(lua_State* L) {
  const char* moduleName = luaL_checkstring(L, 1);
  ReadStatus status;
  {
    const std::string fileName = ModuleFileName(moduleName);
    status = ReadChunk(L, LoaderOf(L), fileName);
    if (status == ReadStatus::NotFound) {
      lua_pushfstring(L, "\n\t%s", lua_tostring(L, -1));
      return 1;
    }
    if (status == ReadStatus::LoadError) {
      lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", moduleName,
                      LuaState::ChunkName(fileName).c_str() + 1, lua_tostring(L, -1));
    }
  }
  if (status == ReadStatus::LoadError) return lua_error(L);
  return 1;
}

// loadfile(name): chunk, or nil and the error.
int LoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  ReadStatus status;
  { status = ReadChunk(L, LoaderOf(L), name); }
  if (status == ReadStatus::Loaded) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// dofile(name): runs the chunk and returns its results.
int DoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  ReadStatus status;
  { status = ReadChunk(L, LoaderOf(L), name); }
  if (status != ReadStatus::Loaded) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

}  // namespace

void InstallModuleSearch(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  lua_newtable(L);
  lua_rawgeti(L, -2, 1);  // the preload searcher
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, SearchModule);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "loaders");
  lua_pop(L, 2);
  lua_register(L, "loadfile", LoadFile);
  lua_register(L, "dofile", DoFile);
}

void LoadScript(lua_State* L, ScriptLoader* loader, const std::string& fileName) {
  const int base = lua_gettop(L);
  const ReadStatus status = ReadChunk(L, loader, fileName);
  if (status == ReadStatus::Loaded) return;
  std::string message = ErrorText(L, -1);
  lua_settop(L, base);
  if (status == ReadStatus::NotFound) message = "load failed for '" + fileName + "': not found";
  throw LuaError(std::move(message), "");
}

}  // namespace bridge::detail
