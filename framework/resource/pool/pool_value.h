#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "framework/resource/pool/ipoolable.h"
#include "framework/resource/pool/pool_log.h"

namespace CorvaneFramework::ObjectPool {

// Pooled values are references to objects (raw or smart pointers): "none" is the null reference and two
// values are the same object when they compare equal.
template <typename V>
concept PoolValue = std::copyable<V> && std::equality_comparable<V> &&
    (std::is_pointer_v<V> || requires(const V& v) {
      v.get();
      { v == nullptr } -> std::convertible_to<bool>;
      V(nullptr);
    });

template <PoolValue V>
auto* PoolRawPointer(const V& value) {
  if constexpr (std::is_pointer_v<V>) {
    return value;
  } else {
    return value.get();
  }
}

template <PoolValue V>
bool PoolIsNull(const V& value) {
  return PoolRawPointer(value) == nullptr;
}

template <PoolValue V>
IPoolable* AsPoolable(const V& value) {
  auto* raw = PoolRawPointer(value);
  using T = std::remove_cv_t<std::remove_pointer_t<decltype(raw)>>;
  if (raw == nullptr) return nullptr;
  if constexpr (std::is_base_of_v<IPoolable, T>) {
    return const_cast<T*>(raw);
  } else if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<IPoolable*>(const_cast<T*>(raw));
  } else {
    return nullptr;
  }
}

// Text of a value in log lines: its own ToString() when it has one, else its type's name.
template <PoolValue V>
std::string PoolValueText(const V& value) {
  auto* raw = PoolRawPointer(value);
  if (raw == nullptr) return "null";
  if constexpr (requires { std::string(raw->ToString()); }) {
    return std::string(raw->ToString());
  } else {
    return PoolTypeName(typeid(*raw));
  }
}

}  // namespace CorvaneFramework::ObjectPool
