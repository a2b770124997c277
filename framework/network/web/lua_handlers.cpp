/*
 * Wraps Lua functions as completion callbacks: the response handler checks that its function is
 * alive at each call, the plain one only when it is made.
 */
#include "framework/network/web/lua_handlers.h"

#include <utility>

namespace CorvaneFramework {

HTTPRequest::Callback LuaResponseHandler(bridge::LuaFunction callback) {
  return [callback = std::move(callback)](std::shared_ptr<HTTPResponse> response) {
    if (callback.IsAlive()) callback.Call(response);
  };
}

ProgressTask::Callback LuaPlainHandler(bridge::LuaFunction callback) {
  if (!callback.IsAlive()) return nullptr;
  return [callback = std::move(callback)] { callback.Call(); };
}

}  // namespace CorvaneFramework
