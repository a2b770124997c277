/*
 * Turns Lua stack slots into C++ values that outlive the stack, and reads them back by type.
 * ToLuaValue chooses the stored alternative from the slot's Lua type; the accessors test for that
 * alternative and give a neutral default on a mismatch, with no conversion between numbers and
 * strings.
 */
#include "bridge/lua_value.h"

#include "bridge/value_convert.h"

namespace bridge {

bool LuaValue::Truthy() const {
  if (IsNil()) return false;
  if (const bool* b = std::get_if<bool>(&value_)) return *b;
  return true;
}

double LuaValue::Number() const {
  const double* n = std::get_if<double>(&value_);
  return n ? *n : 0.0;
}

// The result refers into this value or to the shared static, so a caller must not keep it beyond
// the LuaValue.
const std::string& LuaValue::String() const {
  static const std::string empty;
  const std::string* s = std::get_if<std::string>(&value_);
  return s ? *s : empty;
}

LuaFunction LuaValue::Function() const {
  const LuaFunction* f = std::get_if<LuaFunction>(&value_);
  return f ? *f : LuaFunction();
}

LuaTable LuaValue::Table() const {
  const LuaTable* t = std::get_if<LuaTable>(&value_);
  return t ? *t : LuaTable();
}

LuaReference LuaValue::Reference() const {
  if (const auto* f = std::get_if<LuaFunction>(&value_)) return *f;
  if (const auto* t = std::get_if<LuaTable>(&value_)) return *t;
  if (const auto* r = std::get_if<LuaReference>(&value_)) return *r;
  return LuaReference();
}

namespace detail {

LuaValue ToLuaValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return LuaValue(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      return LuaValue(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return LuaValue(std::string(text, length));
    }
    case LUA_TFUNCTION:
      return LuaValue(LuaFunction(LuaReference::FromStack(L, index)));
    case LUA_TTABLE:
      return LuaValue(LuaTable(LuaReference::FromStack(L, index)));
    case LUA_TNIL:
    case LUA_TNONE:
      return LuaValue();
    default:
      // The bool only selects the constructor for other reference values; what it holds is
      // ignored.
      return LuaValue(LuaReference::FromStack(L, index), true);
  }
}

}  // namespace detail
}  // namespace bridge
