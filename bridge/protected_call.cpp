#include <string>

#include "bridge/lua_error.h"
#include "bridge/state_core.h"

namespace bridge::detail {

namespace {
constexpr std::string_view kTracebackMark = "\nstack traceback:";
}

std::string ErrorText(lua_State* L, int index) {
  size_t length = 0;
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
  }
  if (luaL_callmeta(L, index, "__tostring")) {
    std::string text;
    if (const char* s = lua_tolstring(L, -1, &length)) text.assign(s, length);
    lua_pop(L, 1);
    return text;
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

int TracebackHandler(lua_State* L) {
  const std::string message = ErrorText(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  luaL_traceback(L, L, lua_tostring(L, -1), 1);
  return 1;
}

void ThrowCallError(lua_State* L, int restoreTop) {
  std::string text = ErrorText(L, -1);
  lua_settop(L, restoreTop);
  std::string traceback;
  const size_t mark = text.find(kTracebackMark);
  if (mark != std::string::npos) {
    traceback = text.substr(mark + 1);
    text.resize(mark);
  }
  throw LuaError(std::move(text), std::move(traceback));
}

void ProtectedCall(lua_State* L, int nargs, int nresults) {
  const int functionIndex = lua_gettop(L) - nargs;
  PushTracebackHandler(L, CoreOf(L));
  lua_insert(L, functionIndex);
  const int status = lua_pcall(L, nargs, nresults, functionIndex);
  if (status != 0) ThrowCallError(L, functionIndex - 1);
  lua_remove(L, functionIndex);
}

}  // namespace bridge::detail
