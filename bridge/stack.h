/*
 * Picks at compile time how a C++ type crosses the Lua stack, through one Stack specialisation per
 * type or family of types. Score only inspects a slot, while Get checks it again before
 * converting, so it can be called without a prior Score. Containers and optionals hand their
 * elements to the element type's own Stack, so support nests. The traits ahead of the
 * specialisations sort class types into those with a conversion here and those that cross as bound
 * objects, whose readers come from the include at the end.
 */
#pragma once

// Bridge internals for binding code: how C++ values are read from and pushed to the Lua stack.
//
// Stack<T> has Score (0: not accepted, 1: accepted by conversion, 2: exact), Get (throws ArgError) and
// Push. Readers never raise Lua errors: a Lua error would longjmp across the C++ frames of the call.

#include <cstdint>
#include <functional>
#include <limits>
#include <lua.hpp>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/class_info.h"
#include "bridge/integer_range.h"
#include "bridge/lua_function.h"
#include "bridge/lua_reference.h"
#include "bridge/lua_table.h"
#include "bridge/lua_value.h"
#include "bridge/object_box.h"
#include "engine/core/handle.h"

namespace bridge {

// A script passed the wrong value; `index` is the absolute stack slot.
struct ArgError {
  int index;
  std::string expected;
  std::string got;
};

namespace detail {

// Takes the place of the type name in an ArgError when the value is a number but does not fit,
// such as 300 for a std::uint8_t.
inline constexpr const char* kIntegerRange = "number in range of the integer type";

// "nil", "number", ... or the class name of a bound object.
std::string TypeNameAt(lua_State* L, int index);
// Being noreturn, it lets a reader refuse a value in one branch and carry on below with the value
// known to be acceptable.
[[noreturn]] void ThrowArg(lua_State* L, int index, std::string expected);
void PushLuaValue(lua_State* L, const LuaValue& value);
// The object at `index` as `cls`: null for nil/none; throws ArgError for other values and
// DestroyedError for destroyed objects.
void* ObjectAt(lua_State* L, int index, ClassInfo* cls, bool allowNil);

// Kept apart from ArgError because the script passed the right kind of object, but one that no
// longer exists.
struct DestroyedError {};
}  // namespace detail

// A class table passed by a script (obj:AddComponent(T)).
struct ClassArg {
  detail::ClassInfo* info = nullptr;
};

namespace detail {
// Null when the slot holds no class table; the ClassArg reader scores and refuses on that.
ClassInfo* ClassOfTable(lua_State* L, int index);

template <class T>
std::string ClassName() {
  // A class that is unregistered or has no Lua name still needs some text for messages, so the C++
  // type name stands in.
  const ClassInfo* info = FindClass(typeid(T));
  return info && !info->name.empty() ? info->name : std::string(typeid(T).name());
}

// Left undefined on purpose of selection: a type that no specialisation matches fails to compile
// instead of failing in a running script.
template <class T>
struct Stack;

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type {};
// Ordered and unordered maps share one Stack, which needs just the key and mapped types, size,
// emplace and iteration.
template <class K, class V, class H, class E, class A>
struct IsStdMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
struct IsSpecialTemplate : std::false_type {};
template <class T>
struct IsSpecialTemplate<std::optional<T>> : std::true_type {};
template <class T>
struct IsSpecialTemplate<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsSpecialTemplate<std::function<T>> : std::true_type {};
template <class... T>
struct IsSpecialTemplate<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct IsSpecialTemplate<std::pair<A, B>> : std::true_type {};

// Classes with a Stack of their own besides the standard ones.
template <class T>
struct HasOwnStack : std::false_type {};
// Without this entry kObjectClass would hold for handles, and the generic Push would treat them as
// bound objects.
template <class T>
struct HasOwnStack<engine::Handle<T>> : std::true_type {};

// Classes with a Stack of their own; every other class crosses as a bound object.
template <class T>
constexpr bool kLibraryClass =
    IsSpecialTemplate<T>::value || HasOwnStack<T>::value || std::is_same_v<T, LuaArg> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> || IsStdVector<T>::value ||
    IsStdMap<T>::value || std::is_base_of_v<LuaReference, T> || std::is_same_v<T, LuaValue> ||
    std::is_same_v<T, ClassArg> || std::is_same_v<T, std::span<const std::uint8_t>>;

// Enables the bound-object specialisations for T, T* and std::shared_ptr<T>. Enums and arithmetic
// types are no classes and so fall outside it.
template <class T>
constexpr bool kObjectClass = std::is_class_v<T> && !kLibraryClass<T>;

template <>
struct Stack<bool> {
  static std::string Name() { return "boolean"; }
  // A missing argument or nil reads as false at the lower score. Numbers and strings are refused,
  // since lua_toboolean would turn even 0 into true.
  static int Score(lua_State* L, int i) { return lua_isboolean(L, i) ? 2 : lua_isnoneornil(L, i) ? 1 : 0; }
  static bool Get(lua_State* L, int i) {
    if (!Score(L, i)) ThrowArg(L, i, Name());
    return lua_toboolean(L, i) != 0;
  }
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct Stack<T> {
  static std::string Name() { return "number"; }
  // Tests the actual type because lua_isnumber would also accept a numeric string such as "5".
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER ? 2 : 0; }
  static T Get(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) ThrowArg(L, i, Name());
    const lua_Number n = lua_tonumber(L, i);
    if constexpr (std::is_integral_v<T>) {
      // Out-of-range conversion is undefined behaviour; refuse instead.
      if (!InIntegerRange<T>(n)) ThrowArg(L, i, kIntegerRange);
    }
    return static_cast<T>(n);
  }
  // A Lua number is a double, so integers cross exactly up to 2^53 in magnitude.
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class E>
requires std::is_enum_v<E>
struct Stack<E> {
  using U = std::underlying_type_t<E>;
  static std::string Name() { return "number"; }
  static int Score(lua_State* L, int i) { return Stack<U>::Score(L, i); }
  // The check covers the range of the underlying type, not the declared enumerators: with a
  // std::uint8_t base, 200 passes even if no enumerator has that value.
  static E Get(lua_State* L, int i) { return static_cast<E>(Stack<U>::Get(L, i)); }
  static void Push(lua_State* L, E v) { Stack<U>::Push(L, static_cast<U>(v)); }
};

inline int StringScore(lua_State* L, int i) {
  const int t = lua_type(L, i);
  // A number is accepted because lua_tolstring can format it, but scores lower so that a numeric
  // parameter can be preferred for it.
  return t == LUA_TSTRING ? 2 : t == LUA_TNUMBER ? 1 : 0;
}

inline std::string_view StringAt(lua_State* L, int i) {
  if (!StringScore(L, i)) ThrowArg(L, i, "string");
  size_t length = 0;
  // For a number this replaces the stack slot itself with a string. The text belongs to Lua, so
  // the returned view holds only while that string stays reachable; the length keeps embedded zero
  // bytes.
  const char* text = lua_tolstring(L, i, &length);
  return {text, length};
}

template <>
struct Stack<std::string> {
  static std::string Name() { return "string"; }
  static int Score(lua_State* L, int i) { return StringScore(L, i); }
  static std::string Get(lua_State* L, int i) { return std::string(StringAt(L, i)); }
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Stack<std::string_view> {
  static std::string Name() { return "string"; }
  static int Score(lua_State* L, int i) { return StringScore(L, i); }
  // Nothing is copied, so the view must not outlive the Lua string; read a std::string to keep the
  // text.
  static std::string_view Get(lua_State* L, int i) { return StringAt(L, i); }
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Stack<const char*> {
  static std::string Name() { return "string"; }
  static int Score(lua_State* L, int i) { return StringScore(L, i); }
  // The length is dropped here, so C string functions stop at the first zero byte.
  static const char* Get(lua_State* L, int i) { return StringAt(L, i).data(); }
  static void Push(lua_State* L, const char* v) {
    if (v) {
      lua_pushstring(L, v);
    } else {
      lua_pushnil(L);
    }
  }
};

// Byte arrays are binary-safe Lua strings both ways.
template <>
struct Stack<std::vector<std::uint8_t>> {
  static std::string Name() { return "string (bytes)"; }
  // Numbers are refused, unlike for std::string: their decimal text would pass for bytes.
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING ? 2 : 0; }
  static std::vector<std::uint8_t> Get(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TSTRING) ThrowArg(L, i, Name());
    size_t length = 0;
    const auto* text = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, i, &length));
    return std::vector<std::uint8_t>(text, text + length);
  }
  static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
};

template <>
struct Stack<std::span<const std::uint8_t>> {
  static std::string Name() { return "string (bytes)"; }
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING ? 2 : 0; }
  // Borrows the Lua string's bytes, where the vector reader above copies them.
  static std::span<const std::uint8_t> Get(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TSTRING) ThrowArg(L, i, Name());
    size_t length = 0;
    const auto* text = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, i, &length));
    return {text, length};
  }
  static void Push(lua_State* L, std::span<const std::uint8_t> v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
};

template <class T>
struct Stack<std::optional<T>> {
  static std::string Name() { return Stack<T>::Name() + " or nil"; }
  static int Score(lua_State* L, int i) { return lua_isnoneornil(L, i) ? 2 : Stack<T>::Score(L, i); }
  static std::optional<T> Get(lua_State* L, int i) {
    // Nil has to be caught before the inner reader sees it: Stack<bool> would turn it into false,
    // and an absent value could not be told from a given one.
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Stack<T>::Get(L, i);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) {
      Stack<T>::Push(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
};

// Lists are tables indexed from 1.
template <class T, class A>
requires(!std::is_same_v<T, std::uint8_t>) struct Stack<std::vector<T, A>> {
  static std::string Name() { return "table of " + Stack<T>::Name(); }
  // Looks at the table alone; a wrong element is found only when Get reaches it.
  static int Score(lua_State* L, int i) { return lua_istable(L, i) ? 2 : 0; }
  static std::vector<T, A> Get(lua_State* L, int i) {
    if (!lua_istable(L, i)) ThrowArg(L, i, Name());
    // Pushing elements shifts what a negative index refers to, so it is made absolute first: with
    // 5 slots in use, -1 becomes 5.
    const int table = i < 0 ? lua_gettop(L) + i + 1 : i;
    std::vector<T, A> out;
    // Neither the length nor the reads below run metamethods, which could raise a Lua error. Keys
    // outside 1..n are ignored.
    const size_t n = lua_objlen(L, table);
    out.reserve(n);
    for (size_t k = 1; k <= n; ++k) {
      lua_rawgeti(L, table, static_cast<int>(k));
      // Scoring first lets the error point at the table argument instead of the temporary slot
      // holding the element.
      if (!Stack<T>::Score(L, -1)) ThrowArg(L, table, Name());
      out.push_back(Stack<T>::Get(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }
  static void Push(lua_State* L, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    int k = 1;
    for (const auto& item : v) {
      Stack<T>::Push(L, item);
      // The table lies below the item, hence -2, and the call pops the item. An empty optional is
      // pushed as nil and leaves a hole at its index.
      lua_rawseti(L, -2, k++);
    }
  }
};

// Maps are tables.
template <class M>
requires IsStdMap<M>::value struct Stack<M> {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static std::string Name() { return "table"; }
  static int Score(lua_State* L, int i) { return lua_istable(L, i) ? 2 : 0; }
  static M Get(lua_State* L, int i) {
    if (!lua_istable(L, i)) ThrowArg(L, i, Name());
    const int table = i < 0 ? lua_gettop(L) + i + 1 : i;
    M out;
    // A nil key starts the traversal; from then on each round must leave just the previous key on
    // top for lua_next.
    lua_pushnil(L);
    while (lua_next(L, table)) {
      // Convert a copy of the key: converting the key itself would break the traversal.
      lua_pushvalue(L, -2);
      // The key copy is now at -1, the value at -2 and the original key at -3.
      if (!Stack<K>::Score(L, -1) || !Stack<V>::Score(L, -2))
        ThrowArg(L, table, "table of matching keys and values");
      K key = Stack<K>::Get(L, -1);
      // The first of two equal keys stays: 1 and "1" both read as the std::string "1", and the
      // traversal order decides which value is kept.
      out.emplace(std::move(key), Stack<V>::Get(L, -2));
      // Drops the key copy and the value, leaving the original key for the next lua_next.
      lua_pop(L, 2);
    }
    return out;
  }
  static void Push(lua_State* L, const M& v) {
    lua_createtable(L, 0, static_cast<int>(v.size()));
    for (const auto& [key, value] : v) {
      Stack<K>::Push(L, key);
      Stack<V>::Push(L, value);
      // Takes the key from -2 and the value from -1 and pops both. A value pushed as nil creates
      // no entry.
      lua_rawset(L, -3);
    }
  }
};

template <class R>
requires std::is_base_of_v<LuaReference, R>
struct Stack<R> {
  // LUA_TNONE marks a reference class that is neither LuaFunction nor LuaTable and so accepts
  // values of any type.
  static constexpr int kType = std::is_same_v<R, LuaFunction> ? LUA_TFUNCTION
                               : std::is_same_v<R, LuaTable>  ? LUA_TTABLE
                                                              : LUA_TNONE;
  static std::string Name() {
    return kType == LUA_TFUNCTION ? "function or nil" : kType == LUA_TTABLE ? "table or nil" : "any value";
  }
  static int Score(lua_State* L, int i) {
    // Nil is accepted whatever the class, but below an exact match, so a parameter for which nil
    // is exact can be preferred.
    if (lua_isnoneornil(L, i)) return 1;
    return kType == LUA_TNONE || lua_type(L, i) == kType ? 2 : 0;
  }
  static R Get(lua_State* L, int i) {
    if (!Score(L, i)) ThrowArg(L, i, Name());
    return R(LuaReference::FromStack(L, i));
  }
  static void Push(lua_State* L, const R& v) { v.Push(L); }
};

template <>
struct Stack<LuaValue> {
  static std::string Name() { return "any value"; }
  // Takes anything, even a missing argument, but never as exact, so a more specific parameter type
  // can win.
  static int Score(lua_State*, int) { return 1; }
  static LuaValue Get(lua_State* L, int i);
  static void Push(lua_State* L, const LuaValue& v) { PushLuaValue(L, v); }
};

// The std::function reader wraps its C++ arguments with this before calling the Lua function, so a
// callback's parameter types must be ones ToLuaArg takes.
template <class A>
LuaArg ToArg(const A& value) {
  return ToLuaArg(value);
}

}  // namespace detail
}  // namespace bridge

// Callbacks, bound objects, engine handles and the generic Push.
#include "bridge/stack_objects.h"
