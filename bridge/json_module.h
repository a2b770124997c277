#pragma once

#include <lua.hpp>

namespace bridge::detail {

// Opens the json module: json.encode(value [, pretty]) and json.decode(text).
int OpenJson(lua_State* L);

}  // namespace bridge::detail
