#include "framework/lua/lua_function_map.h"

#include <exception>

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

}  // namespace CorvaneFramework
