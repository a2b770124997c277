#pragma once

struct lua_State;

// The bridge's native extension library: registers its modules (json) for `require`.
extern "C" int luaopen_lua_extensions(lua_State* L);
