#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/lua_function.h"
#include "engine/ui/pointer_event_data.h"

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

// Calls `func` with the event's name (when not null) and the pointer event data. Lua gets a copy it may
// keep beyond the call (the caller's data lives on its stack); what the handler changed in it is copied
// back, so "used" and the other fields still reach the code that raised the event.
void CallWithEventData(const bridge::LuaFunction& func, const char* eventName,
                       engine::PointerEventData& data);

}  // namespace CorvaneFramework
