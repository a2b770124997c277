// Weak reference to an engine object: null once the object is destroyed.
//
// A handle stores only the object's id; every access re-validates slot and generation, so holding a
// handle across frames (or in Lua) is always safe. Dereferencing a dead handle throws DeadObjectError
// ("object was destroyed"); Get() returns null instead.
#pragma once

#include <stdexcept>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

class DeadObjectError : public std::runtime_error {
 public:
  DeadObjectError() : std::runtime_error("object was destroyed") {}
};

template <class T>
class Handle {
  static_assert(std::is_base_of_v<Object, T>, "handles point at engine objects");

 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* obj) : id_(obj && !obj->IsDestroyed() ? obj->Id() : 0) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : Handle(other.Get()) {}

  // Null when the object died; the cast is safe because a live slot still holds the object this handle
  // was made from.
  T* Get() const { return id_ ? static_cast<T*>(detail::LookUp(id_)) : nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = 0; }

  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
  // Two dead handles compare equal (both are null), as do a handle and a raw pointer to its object.
  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

 private:
  T* Checked() const {
    T* p = Get();
    if (!p) throw DeadObjectError();
    return p;
  }
  ObjectId id_ = 0;
};

// dynamic_cast through a handle; null when dead or of another type.
template <class T, class U>
Handle<T> HandleCast(const Handle<U>& h) {
  return Handle<T>(dynamic_cast<T*>(h.Get()));
}

}  // namespace engine
