#pragma once

// Bridge internals: module search and chunk loading through the script loader.

#include <lua.hpp>
#include <string>

namespace bridge {
class ScriptLoader;
namespace detail {

// Replaces the file searchers of `require` with the script loader (keeping package.preload), and
// `dofile`/`loadfile` with loader-backed versions.
void InstallModuleSearch(lua_State* L);

// Pushes the chunk for a logical file name, loaded under LuaState::ChunkName(fileName); throws LuaError
// (stack unchanged) when the loader has no such file or the chunk does not load.
void LoadScript(lua_State* L, ScriptLoader* loader, const std::string& fileName);

}  // namespace detail
}  // namespace bridge
