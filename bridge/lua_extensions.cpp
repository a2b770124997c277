#include "bridge/lua_extensions.h"

#include <lua.hpp>

#include "bridge/json_module.h"

extern "C" int luaopen_lua_extensions(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, bridge::detail::OpenJson);
  lua_setfield(L, -2, "json");
  lua_pop(L, 2);
  // The library's own value lists its modules, so `require "lua_extensions"` is meaningful too.
  lua_newtable(L);
  lua_getglobal(L, "require");
  lua_pushliteral(L, "json");
  lua_call(L, 1, 1);
  lua_setfield(L, -2, "json");
  return 1;
}
