#include <string>

#include "bridge/lua_error.h"
#include "bridge/state_core.h"

namespace bridge::detail {

namespace {
constexpr std::string_view kTracebackMark = "\nstack traceback:";
// Marks the table the handler returns for an error value that is not text: {value, text}.
char g_errorValueMark;
// Slots the full traceback needs; past the stack's limit (a runaway recursion) a short one is written
// with what needs no stack at all.
constexpr int kTracebackSlots = 32;
constexpr int kCompactLevels = 12;

int CallToString(lua_State* L) {
  luaL_callmeta(L, 1, "__tostring");
  return 1;
}

// "file:line: in function 'name'" for one level, without pushing anything.
std::string DescribeLevel(lua_State* L, lua_Debug& ar) {
  std::string line = "\n\t";
  if (!lua_getinfo(L, "Sln", &ar)) return line + "?";
  line += ar.short_src;
  if (ar.currentline > 0) line += ":" + std::to_string(ar.currentline);
  if (ar.name) {
    line += std::string(": in function '") + ar.name + "'";
  } else if (*ar.what == 'm') {
    line += ": in main chunk";
  } else if (*ar.what == 'C') {
    line += ": ?";
  } else {
    line += ": in function <" + std::string(ar.short_src) + ":" + std::to_string(ar.linedefined) + ">";
  }
  return line;
}

// The first and the last levels of the stack, as the stock traceback prints them.
std::string CompactTraceback(lua_State* L) {
  std::string text = "stack traceback:";
  lua_Debug ar;
  int depth = 1;
  while (lua_getstack(L, depth, &ar)) ++depth;
  for (int level = 1; level < depth; ++level) {
    if (level == kCompactLevels && depth - 1 > 2 * kCompactLevels) {
      text += "\n\t...";
      level = depth - kCompactLevels;
    }
    if (lua_getstack(L, level, &ar)) text += DescribeLevel(L, ar);
  }
  return text;
}
}  // namespace

std::string ErrorText(lua_State* L, int index) {
  size_t length = 0;
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
  }
  // A __tostring that fails (or is missing) leaves the type's description; it never replaces the error.
  if (lua_checkstack(L, 4) && luaL_getmetafield(L, index, "__tostring")) {
    lua_pop(L, 1);
    lua_pushcfunction(L, CallToString);
    lua_pushvalue(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
    std::string text;
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) {
      const char* s = lua_tolstring(L, -1, &length);
      text.assign(s, length);
    }
    lua_pop(L, 1);
    if (!text.empty()) return text;
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

int TracebackHandler(lua_State* L) {
  const bool text = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER;
  if (!lua_checkstack(L, kTracebackSlots)) {
    // A stack overflow: the message already says where; the compact traceback shows how it got there.
    std::string message = text ? ErrorText(L, 1) : std::string("(error object is a ") + luaL_typename(L, 1) +
                                                       " value)";
    message += "\n" + CompactTraceback(L);
    lua_settop(L, 0);
    lua_pushlstring(L, message.data(), message.size());
    return 1;
  }
  const std::string message = ErrorText(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  luaL_traceback(L, L, lua_tostring(L, -1), 1);
  if (text) return 1;
  // Any other value (a table with an error code, say) travels as itself beside its text, so that the
  // script catching it again gets that very value.
  lua_createtable(L, 2, 1);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, 2);
  lua_pushlightuserdata(L, &g_errorValueMark);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  return 1;
}

void ThrowCallError(lua_State* L, int restoreTop) {
  std::shared_ptr<LuaReference> value;
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, &g_errorValueMark);
    lua_rawget(L, -2);
    const bool wrapped = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (wrapped) {
      lua_rawgeti(L, -1, 1);
      value = std::make_shared<LuaReference>(LuaReference::FromStack(L, -1));
      lua_pop(L, 1);
      lua_rawgeti(L, -1, 2);
      lua_remove(L, -2);
    }
  }
  if (!value && lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) {
    // Handed on unwrapped (no room was left for the handler's work): still kept as itself.
    value = std::make_shared<LuaReference>(LuaReference::FromStack(L, -1));
  }
  std::string text = ErrorText(L, -1);
  lua_settop(L, restoreTop);
  std::string traceback;
  const size_t mark = text.find(kTracebackMark);
  if (mark != std::string::npos) {
    traceback = text.substr(mark + 1);
    text.resize(mark);
  }
  if (text.ends_with("stack overflow") || text == "error in error handling") {
    // The overflow left the stack grown to its limit, and it shrinks only in a collection; until then
    // the next overflow would find no room even for the message handler.
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  throw LuaError(std::move(text), std::move(traceback), std::move(value));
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
