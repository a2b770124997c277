#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "bridge/integer_range.h"
#include "bridge/lua_function.h"
#include "bridge/lua_reference.h"
#include "bridge/lua_table.h"

namespace bridge {

// A value returned by Lua to C++: owns its string and holds references for functions, tables and other
// reference values (userdata, threads).
class LuaValue {
 public:
  enum class Kind { Nil, Boolean, Number, String, Function, Table, Other };

  LuaValue() = default;
  explicit LuaValue(bool value) : value_(value) {}
  explicit LuaValue(double value) : value_(value) {}
  explicit LuaValue(std::string value) : value_(std::move(value)) {}
  explicit LuaValue(LuaFunction value) : value_(std::move(value)) {}
  explicit LuaValue(LuaTable value) : value_(std::move(value)) {}
  explicit LuaValue(LuaReference value, bool) : value_(std::move(value)) {}

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNil() const { return GetKind() == Kind::Nil; }
  // Lua truthiness: everything but nil and false.
  bool Truthy() const;
  double Number() const;              // 0 unless a number
  const std::string& String() const;  // empty unless a string
  LuaFunction Function() const;       // unset unless a function
  LuaTable Table() const;             // unset unless a table
  // Any reference value (function, table, other); unset for plain values.
  LuaReference Reference() const;

  template <class R>
  R As() const {
    if constexpr (std::is_same_v<R, LuaValue>) {
      return *this;
    } else if constexpr (std::is_same_v<R, bool>) {
      return Truthy();
    } else if constexpr (std::is_integral_v<R>) {
      // A result out of the type's range is refused rather than converted (undefined behaviour).
      const double n = Number();
      if (!InIntegerRange<R>(n)) throw std::out_of_range("Lua number out of range of the integer type");
      return static_cast<R>(n);
    } else if constexpr (std::is_arithmetic_v<R>) {
      return static_cast<R>(Number());
    } else if constexpr (std::is_same_v<R, std::string>) {
      return String();
    } else if constexpr (std::is_same_v<R, LuaFunction>) {
      return Function();
    } else if constexpr (std::is_same_v<R, LuaTable>) {
      return Table();
    } else {
      static_assert(sizeof(R) == 0, "unsupported result type");
    }
  }

 private:
  std::variant<std::monostate, bool, double, std::string, LuaFunction, LuaTable, LuaReference> value_;
};

}  // namespace bridge

namespace bridge {

template <class... Args>
std::vector<LuaValue> LuaFunction::CallResults(const Args&... args) const {
  const std::array<LuaArg, sizeof...(Args)> list{ToLuaArg(args)...};
  std::vector<LuaValue> results;
  CallWith(list, -1, &results);
  return results;
}

template <class R, class... Args>
R LuaFunction::Invoke(const Args&... args) const {
  const std::array<LuaArg, sizeof...(Args)> list{ToLuaArg(args)...};
  std::vector<LuaValue> results;
  CallWith(list, 1, &results);
  if (results.empty()) return R{};
  return results.front().template As<R>();
}

}  // namespace bridge
