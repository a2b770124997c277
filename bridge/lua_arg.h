#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "bridge/lua_reference.h"
#include "engine/core/handle.h"

namespace bridge {

namespace detail {
// Defined in the bridge's sources; each pushes one value without exposing Lua headers here.
// `object` is the pointer as the static type, `mostDerived` the address of the whole object.
void PushSharedObject(lua_State* L, std::type_index staticType, void* object,
                      const std::type_info* dynamicType, void* mostDerived, std::shared_ptr<void> owner);
void PushBorrowedObject(lua_State* L, std::type_index staticType, void* object,
                        const std::type_info* dynamicType, void* mostDerived);
void PushRegisteredValue(lua_State* L, std::type_index type, const void* value);
// An engine object (null pushes nil) as its registered dynamic class, else as `staticType`.
void PushEngineHandle(lua_State* L, std::type_index staticType, engine::Object* object);
// Table building for lists and maps: a new table on top; SetTableIndex/SetTableField pop the value on
// top into it (the key for fields is below the value).
void PushNewTable(lua_State* L, int arrayHint, int fieldHint);
void SetTableIndex(lua_State* L, int index);
void SetTableField(lua_State* L);

template <class T>
const std::type_info* DynamicType(const T* object) {
  if constexpr (std::is_polymorphic_v<T>) {
    return object ? &typeid(*object) : nullptr;
  } else {
    return nullptr;
  }
}

template <class T>
void* MostDerived(T* object) {
  if constexpr (std::is_polymorphic_v<T>) {
    return object ? const_cast<void*>(dynamic_cast<const void*>(object)) : nullptr;
  } else {
    return const_cast<std::remove_const_t<T>*>(object);
  }
}
}  // namespace detail

// One argument handed from C++ to a Lua function. It only views what it is given (strings, bytes,
// references), so it must not outlive the call it is built for.
class LuaArg {
 public:
  enum class Kind { Nil, Boolean, Integer, Number, String, Reference, Custom };
  using Pusher = void (*)(lua_State* L, const void* data);

  LuaArg() = default;
  LuaArg(std::nullptr_t) {}
  LuaArg(bool value) : kind_(Kind::Boolean), integer_(value ? 1 : 0) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) LuaArg(T value)
      : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(value)) {}
  template <std::floating_point T>
  LuaArg(T value) : kind_(Kind::Number), number_(static_cast<double>(value)) {}
  template <class E>
  requires std::is_enum_v<E> LuaArg(E value)
      : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(value)) {}
  LuaArg(const char* text) : kind_(text ? Kind::String : Kind::Nil), text_(text ? text : "") {}
  LuaArg(std::string_view text) : kind_(Kind::String), text_(text) {}
  LuaArg(const std::string& text) : kind_(Kind::String), text_(text) {}
  // Byte arrays reach Lua as binary-safe strings.
  LuaArg(std::span<const std::uint8_t> bytes)
      : kind_(Kind::String), text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
  LuaArg(const std::vector<std::uint8_t>& bytes) : LuaArg(std::span<const std::uint8_t>(bytes)) {}
  LuaArg(const LuaReference& reference) : kind_(Kind::Reference), reference_(&reference) {}
  // Objects of registered classes: owned (shared), or borrowed from an owner that outlives the state.
  template <class T>
  LuaArg(const std::shared_ptr<T>& object)
      : kind_(object ? Kind::Custom : Kind::Nil), pusher_(&PushShared<T>), data_(&object) {}
  template <class T>
  requires std::is_class_v<T> LuaArg(T* object)
      : kind_(object ? Kind::Custom : Kind::Nil), pusher_(&PushBorrowed<T>), data_(object) {}
  // Lists become tables indexed from 1, maps become tables (elements converted as arguments are).
  template <class T, class A>
  requires(!std::is_same_v<T, std::uint8_t>) LuaArg(const std::vector<T, A>& list)
      : kind_(Kind::Custom), pusher_(&PushList<std::vector<T, A>>), data_(&list) {}
  template <class M>
  requires requires {
    typename M::key_type;
    typename M::mapped_type;
  }
  LuaArg(const M& map) : kind_(Kind::Custom), pusher_(&PushMap<M>), data_(&map) {}
  // Engine objects cross as handles: Lua sees them turn destroyed, never dangling.
  template <class T>
  LuaArg(const engine::Handle<T>& handle) : kind_(Kind::Custom), pusher_(&PushHandle<T>), data_(&handle) {}
  // Anything else with a pusher of its own (engine handles, registered value types such as vectors).
  LuaArg(Pusher pusher, const void* data) : kind_(Kind::Custom), pusher_(pusher), data_(data) {}

  // A registered value type (a copy reaches Lua).
  template <class T>
  static LuaArg Value(const T& value) {
    return LuaArg(&PushValue<T>, &value);
  }

  Kind GetKind() const { return kind_; }
  // Bridge internals.
  void Push(lua_State* L) const;

 private:
  template <class T>
  static void PushShared(lua_State* L, const void* data) {
    const auto& object = *static_cast<const std::shared_ptr<T>*>(data);
    detail::PushSharedObject(L, typeid(T), const_cast<std::remove_const_t<T>*>(object.get()),
                             detail::DynamicType(object.get()), detail::MostDerived(object.get()),
                             std::const_pointer_cast<std::remove_const_t<T>>(object));
  }
  template <class T>
  static void PushBorrowed(lua_State* L, const void* data) {
    T* object = static_cast<T*>(const_cast<void*>(data));
    detail::PushBorrowedObject(L, typeid(T), const_cast<std::remove_const_t<T>*>(object),
                               detail::DynamicType(object), detail::MostDerived(object));
  }
  template <class L>
  static void PushList(lua_State* L_, const void* data);
  template <class M>
  static void PushMap(lua_State* L, const void* data);
  template <class T>
  static void PushHandle(lua_State* L, const void* data) {
    detail::PushEngineHandle(L, typeid(T), static_cast<const engine::Handle<T>*>(data)->Get());
  }
  template <class T>
  static void PushValue(lua_State* L, const void* data) {
    detail::PushRegisteredValue(L, typeid(T), data);
  }

  Kind kind_ = Kind::Nil;
  std::int64_t integer_ = 0;
  double number_ = 0;
  std::string_view text_;
  const LuaReference* reference_ = nullptr;
  Pusher pusher_ = nullptr;
  const void* data_ = nullptr;
};

// The argument form of any value: what LuaArg takes directly; a polymorphic object by reference
// (borrowed, as the binder does for references); else a copy of a registered value type.
template <class A>
LuaArg ToLuaArg(const A& value) {
  if constexpr (std::is_constructible_v<LuaArg, const A&>) {
    return LuaArg(value);
  } else if constexpr (std::is_polymorphic_v<A>) {
    return LuaArg(&value);
  } else {
    return LuaArg::Value(value);
  }
}

template <class L>
void LuaArg::PushList(lua_State* state, const void* data) {
  const auto& list = *static_cast<const L*>(data);
  detail::PushNewTable(state, static_cast<int>(list.size()), 0);
  int index = 1;
  for (const auto& item : list) {
    ToLuaArg(item).Push(state);
    detail::SetTableIndex(state, index++);
  }
}

template <class M>
void LuaArg::PushMap(lua_State* state, const void* data) {
  const auto& map = *static_cast<const M*>(data);
  detail::PushNewTable(state, 0, static_cast<int>(map.size()));
  for (const auto& [key, value] : map) {
    ToLuaArg(key).Push(state);
    ToLuaArg(value).Push(state);
    detail::SetTableField(state);
  }
}

}  // namespace bridge
