// Script access to data members that a registered class inherits. The binder takes member pointers of
// the registered class itself only, and a pointer to a base's member names the base: these read and
// write it through the registered class `T`.
#pragma once

namespace CorvaneFramework::base_member {

template <class T, class C, class V>
auto Getter(V C::*m) {
  return [m](const T& self) -> V { return self.*m; };
}

template <class T, class C, class V>
auto Setter(V C::*m) {
  return [m](T& self, const V& v) { self.*m = v; };
}

// The member as a read/write property of `T` called `name`.
template <class T, class C, class V, class Builder>
Builder& Member(Builder& b, const char* name, V C::*m) {
  return b.Property(name, Getter<T>(m), Setter<T>(m));
}

}  // namespace CorvaneFramework::base_member
