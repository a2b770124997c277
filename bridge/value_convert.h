#pragma once

// Bridge internals: a stack slot as an owned LuaValue.

#include <lua.hpp>

#include "bridge/lua_value.h"

namespace bridge::detail {

LuaValue ToLuaValue(lua_State* L, int index);

}  // namespace bridge::detail
