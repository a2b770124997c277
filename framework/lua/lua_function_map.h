#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/lua_function.h"

namespace CorvaneFramework {

// Event key to Lua function, as the Lua-driven components keep them; looked up by string_view without
// building a string per event.
struct LuaFunctionKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using LuaFunctionMap =
    std::unordered_map<std::string, bridge::LuaFunction, LuaFunctionKeyHash, std::equal_to<>>;

// The stored function under `key`, or null.
inline const bridge::LuaFunction* FindLuaFunction(const LuaFunctionMap& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// Releases every function and empties the map. A release that fails is logged with its key and the walk
// goes on, so one bad reference does not keep the others alive.
void ReleaseLuaFunctions(LuaFunctionMap& map);
// Releases one function; a failure is logged ("dispose lua function error") and swallowed.
void ReleaseLuaFunction(bridge::LuaFunction& func);

}  // namespace CorvaneFramework
