/*
 * Turns a LuaArg into one value on top of the Lua stack, choosing by its kind, and supplies the
 * table-building calls that the header's list and map templates use between pushing elements.
 */
#include "bridge/lua_arg.h"

#include <lua.hpp>

namespace bridge {

void LuaArg::Push(lua_State* L) const {
  switch (kind_) {
    case Kind::Nil:
      lua_pushnil(L);
      break;
    case Kind::Boolean:
      lua_pushboolean(L, integer_ != 0);
      break;
    case Kind::Integer:
      // Goes through lua_Number, so with doubles an integer beyond 2^53 may be rounded.
      lua_pushnumber(L, static_cast<lua_Number>(integer_));
      break;
    case Kind::Number:
      lua_pushnumber(L, number_);
      break;
    case Kind::String:
      lua_pushlstring(L, text_.data(), text_.size());
      break;
    case Kind::Reference:
      reference_->Push(L);
      break;
    case Kind::Custom:
      pusher_(L, data_);
      break;
  }
}

namespace detail {

void PushNewTable(lua_State* L, int arrayHint, int fieldHint) {
  lua_createtable(L, arrayHint, fieldHint);
}

void SetTableIndex(lua_State* L, int index) {
  lua_rawseti(L, -2, index);
}

void SetTableField(lua_State* L) {
  lua_rawset(L, -3);
}

}  // namespace detail
}  // namespace bridge
