#pragma once

#include "bridge/lua_function.h"
#include "framework/network/web/http_request.h"
#include "framework/network/web/progress_task.h"

namespace CorvaneFramework {

// A request handler that calls the Lua function with the response, when the function is set.
HTTPRequest::Callback LuaResponseHandler(bridge::LuaFunction callback);
// A task callback that calls the Lua function without arguments; none for an unset function.
ProgressTask::Callback LuaPlainHandler(bridge::LuaFunction callback);

}  // namespace CorvaneFramework
