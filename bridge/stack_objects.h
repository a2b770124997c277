#pragma once

// Bridge internals for binding code: callbacks, bound objects and engine handles on the Lua stack, and
// the generic Push. Included by stack.h; include that one.

#include "bridge/stack.h"

namespace bridge::detail {

// Callbacks: a Lua function becomes a std::function that calls it (and does nothing once the state is
// closed); nil becomes an empty std::function.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static std::string Name() { return "function or nil"; }
  static int Score(lua_State* L, int i) { return lua_isfunction(L, i) ? 2 : lua_isnoneornil(L, i) ? 1 : 0; }
  static std::function<R(A...)> Get(lua_State* L, int i) {
    if (!Score(L, i)) ThrowArg(L, i, Name());
    if (lua_isnoneornil(L, i)) return {};
    LuaFunction f(LuaReference::FromStack(L, i));
    return [f = std::move(f)](A... args) -> R {
      if constexpr (std::is_void_v<R>) {
        f.Call(ToArg(args)...);
      } else {
        const std::array<LuaArg, sizeof...(A)> list{ToArg(args)...};
        std::vector<LuaValue> results;
        f.CallWith(list, 1, &results);
        if (results.empty()) return R{};
        return results.front().template As<R>();
      }
    };
  }
};

// Bound objects by pointer: nil is null.
template <class T>
requires kObjectClass<std::remove_const_t<T>>
struct Stack<T*> {
  using U = std::remove_const_t<T>;
  static std::string Name() { return ClassName<U>() + " or nil"; }
  static int Score(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return 1;
    Box* box = ToBox(L, i);
    return box && DerivesFrom(box->cls, &ClassOf<U>()) ? 2 : 0;
  }
  static T* Get(lua_State* L, int i) { return static_cast<T*>(ObjectAt(L, i, &ClassOf<U>(), true)); }
  static void Push(lua_State* L, T* v) { LuaArg(v).Push(L); }
};

// Bound objects by reference or value: nil is refused. Returned by value, a copy goes to Lua.
template <class T>
requires kObjectClass<T>
struct Stack<T> {
  static std::string Name() { return ClassName<T>(); }
  static int Score(lua_State* L, int i) {
    Box* box = ToBox(L, i);
    return box && DerivesFrom(box->cls, &ClassOf<T>()) ? 2 : 0;
  }
  static T& Get(lua_State* L, int i) { return *static_cast<T*>(ObjectAt(L, i, &ClassOf<T>(), false)); }
  template <class V>
  static void Push(lua_State* L, V&& v) {
    // References to polymorphic (identity) objects are borrowed; plain values are copied.
    if constexpr (std::is_lvalue_reference_v<V> &&
                  (std::is_polymorphic_v<T> || !std::is_copy_constructible_v<T>)) {
      LuaArg(&v).Push(L);
    } else {
      auto copy = std::make_shared<T>(std::forward<V>(v));
      LuaArg(copy).Push(L);
    }
  }
};

template <class T>
requires kObjectClass<T>
struct Stack<std::shared_ptr<T>> {
  static std::string Name() { return ClassName<T>() + " or nil"; }
  static int Score(lua_State* L, int i) { return Stack<T*>::Score(L, i); }
  static std::shared_ptr<T> Get(lua_State* L, int i) {
    T* object = Stack<T*>::Get(L, i);
    if (!object) return nullptr;
    Box* box = ToBox(L, i);
    if (box->kind == Box::Kind::Shared) return std::shared_ptr<T>(box->owner, object);
    // Borrowed objects belong to C++ already; the shared pointer only views them.
    return std::shared_ptr<T>(std::shared_ptr<T>(), object);
  }
  static void Push(lua_State* L, const std::shared_ptr<T>& v) { LuaArg(v).Push(L); }
};

// Engine objects by handle: nil and destroyed objects read as a null handle (never an error), so
// functions such as null checks can take destroyed objects.
template <class T>
struct Stack<engine::Handle<T>> {
  static std::string Name() { return ClassName<T>() + " or nil"; }
  static int Score(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return 1;
    Box* box = ToBox(L, i);
    return box && DerivesFrom(box->cls, &ClassOf<T>()) ? 2 : 0;
  }
  static engine::Handle<T> Get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return {};
    Box* box = ToBox(L, i);
    if (!box || !DerivesFrom(box->cls, &ClassOf<T>())) ThrowArg(L, i, Name());
    void* object = Resolve(*box);
    if (!object) return {};
    return engine::Handle<T>(static_cast<T*>(CastTo(box->cls, object, &ClassOf<T>())));
  }
  static void Push(lua_State* L, const engine::Handle<T>& v) { LuaArg(v).Push(L); }
};

template <>
struct Stack<ClassArg> {
  static std::string Name() { return "class"; }
  static int Score(lua_State* L, int i) { return ClassOfTable(L, i) ? 2 : 0; }
  static ClassArg Get(lua_State* L, int i) {
    ClassInfo* info = ClassOfTable(L, i);
    if (!info) ThrowArg(L, i, Name());
    return ClassArg{info};
  }
};

// Pushes any supported C++ value (references to bound objects are borrowed).
template <class V>
void Push(lua_State* L, V&& value) {
  using D = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<D, LuaArg>) {
    value.Push(L);
  } else if constexpr (std::is_pointer_v<D> && !std::is_same_v<D, const char*> && !std::is_same_v<D, char*>) {
    Stack<D>::Push(L, value);
  } else if constexpr (std::is_same_v<D, char*>) {
    Stack<const char*>::Push(L, value);
  } else if constexpr (kObjectClass<D>) {
    Stack<D>::Push(L, std::forward<V>(value));
  } else {
    Stack<D>::Push(L, value);
  }
}

}  // namespace bridge::detail
