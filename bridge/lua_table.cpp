/*
 * Reads and writes table entries through a registry reference with raw access, bypassing the
 * table's own metamethods. Each accessor pushes the table with PushSelf and restores the stack
 * before leaving. When the reference is dead or holds no table, reads give an empty value or zero
 * length and writes are dropped.
 */
#include "bridge/lua_table.h"

#include "bridge/lua_value.h"
#include "bridge/value_convert.h"

namespace bridge {

namespace {
// Pushes the table and returns the state, or null (nothing pushed) when the reference is not a live table.
lua_State* PushSelf(const LuaReference& self) {
  lua_State* L = self.State();
  if (!L) return nullptr;
  self.Push(L);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return nullptr;
  }
  return L;
}
}  // namespace

LuaValue LuaTable::Get(std::string_view key) const {
  lua_State* L = PushSelf(*this);
  if (!L) return LuaValue();
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  LuaValue value = detail::ToLuaValue(L, -1);
  // Drops the value and the table under it, after the conversion has read the value.
  lua_pop(L, 2);
  return value;
}

LuaValue LuaTable::Get(std::int64_t index) const {
  lua_State* L = PushSelf(*this);
  if (!L) return LuaValue();
  lua_rawgeti(L, -1, static_cast<int>(index));
  LuaValue value = detail::ToLuaValue(L, -1);
  lua_pop(L, 2);
  return value;
}

void LuaTable::Set(std::string_view key, const LuaArg& value) const {
  lua_State* L = PushSelf(*this);
  if (!L) return;
  // The table is already pushed, so a top of 4 gives base 3, and settop(base) removes the table
  // too.
  const int base = lua_gettop(L) - 1;
  try {
    lua_pushlstring(L, key.data(), key.size());
    value.Push(L);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  // The key and value lie above the table, which puts it at -3.
  lua_rawset(L, -3);
  lua_settop(L, base);
}

void LuaTable::Set(std::int64_t index, const LuaArg& value) const {
  lua_State* L = PushSelf(*this);
  if (!L) return;
  const int base = lua_gettop(L) - 1;
  try {
    value.Push(L);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  lua_rawseti(L, -2, static_cast<int>(index));
  lua_settop(L, base);
}

LuaFunction LuaTable::GetFunction(std::string_view key) const {
  return Get(key).Function();
}

LuaTable LuaTable::GetTable(std::string_view key) const {
  return Get(key).Table();
}

std::size_t LuaTable::Length() const {
  lua_State* L = PushSelf(*this);
  if (!L) return 0;
  const std::size_t length = lua_objlen(L, -1);
  lua_pop(L, 1);
  return length;
}

}  // namespace bridge
