#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "bridge/lua_arg.h"
#include "bridge/lua_reference.h"

namespace bridge {

class LuaValue;
class LuaFunction;

// A reference to a Lua table. Reads and writes are raw (no metamethods run); on a reference that is not
// alive, reads give nil and writes do nothing.
class LuaTable : public LuaReference {
 public:
  LuaTable() = default;
  explicit LuaTable(LuaReference reference) : LuaReference(std::move(reference)) {}

  LuaValue Get(std::string_view key) const;
  LuaValue Get(std::int64_t index) const;  // 1-based, as in Lua
  void Set(std::string_view key, const LuaArg& value) const;
  void Set(std::int64_t index, const LuaArg& value) const;
  LuaFunction GetFunction(std::string_view key) const;
  LuaTable GetTable(std::string_view key) const;
  // The length of the array part (the # operator).
  std::size_t Length() const;
};

}  // namespace bridge

#include "bridge/lua_value.h"
