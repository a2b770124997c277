#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bridge/lua_arg.h"
#include "bridge/lua_error.h"
#include "bridge/lua_reference.h"

namespace bridge {

class LuaValue;

// A reference to a Lua function. Calls are protected calls with a traceback: a Lua error comes back as
// bridge::LuaError carrying the Lua message and traceback. Calling a reference that is not alive (never
// set, disposed, or its state closed) does nothing.
class LuaFunction : public LuaReference {
 public:
  LuaFunction() = default;
  // Takes over a reference; it must hold a function (or nothing).
  explicit LuaFunction(LuaReference reference) : LuaReference(std::move(reference)) {}

  // f.Call(1, "two", bytes, someHandle, otherFunction): no results.
  template <class... Args>
  void Call(const Args&... args) const {
    const std::array<LuaArg, sizeof...(Args)> list{ToLuaArg(args)...};
    CallWith(list, 0, nullptr);
  }

  // Every result of the call.
  template <class... Args>
  std::vector<LuaValue> CallResults(const Args&... args) const;

  // The first result converted to R (bool, numbers, std::string, LuaTable, LuaFunction, LuaValue); R's
  // default when the function is not alive or returned nothing convertible.
  template <class R, class... Args>
  R Invoke(const Args&... args) const;

  // The non-template core: nresults < 0 means every result.
  void CallWith(std::span<const LuaArg> args, int nresults, std::vector<LuaValue>* results) const;
};

}  // namespace bridge

// The call templates need LuaValue complete; they are defined at the end of lua_value.h.
#include "bridge/lua_value.h"
