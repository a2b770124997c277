/*
 * Releases stored Lua functions without letting one failure stop the rest, and carries pointer
 * event data into a Lua call and back.
 */
#include "framework/lua/lua_function_map.h"

#include <exception>
#include <memory>

#include "framework/log/log.h"

namespace CorvaneFramework {

void ReleaseLuaFunctions(LuaFunctionMap& map) {
  for (auto& [key, func] : map) {
    try {
      func.Dispose();
    } catch (const std::exception& e) {
      Log::errorFormat("dispose lua function error, name:{0}", e, key);
    }
  }
  map.clear();
}

void ReleaseLuaFunction(bridge::LuaFunction& func) {
  try {
    func.Dispose();
  } catch (const std::exception& e) {
    Log::error("dispose lua function error", e);
  }
}

void CallWithEventData(const bridge::LuaFunction& func, const char* eventName,
                       engine::PointerEventData& data) {
  auto shared = std::make_shared<engine::PointerEventData>(data);
  if (eventName) {
    func.Call(eventName, shared);
  } else {
    func.Call(shared);
  }
  // Skipped if the call throws, so the caller's data then keeps its earlier values.
  data = *shared;
}

}  // namespace CorvaneFramework
