#pragma once

// The class binder: registers C++ classes, their members and static classes with a Lua state.
//
//   bridge::Binder b(state);
//   b.Class<Request>("CorvaneFramework.Network.Cluster.Request")
//       .Constructor<>()
//       .Method("Initialize", &Request::Initialize)                  // same name again = an overload
//       .Property("RequestId", &Request::GetRequestId)               // read-only
//       .Property("Timeout", &Request::GetTimeout, &Request::SetTimeout)
//       .WriteOnly("ContentType", &Request::SetContentType)
//       .Field("m_Name", &Request::m_Name);
//   b.StaticClass("CorvaneFramework.FileUtils").Function("GetFileName", &FileUtils::GetFileName);
//
// Namespaces become nested tables. A class table constructs (T(...) or T.New(...)) only when a
// constructor was given; static classes refuse both. Members of bases registered with Class<T, Base>
// are reachable on T once the binder finishes (its destructor does it).

#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/binder_invoke.h"
#include "bridge/class_info.h"
#include "bridge/lua_state.h"
#include "bridge/stack.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace bridge {

namespace detail {
struct ClassRecord;

ClassRecord* OpenClass(lua_State* L, ClassInfo* cls, std::string_view fullName);
ClassRecord* OpenStaticClass(lua_State* L, std::string_view fullName);
void AddMethod(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> callable,
               bool isStatic);
void AddProperty(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter, bool isStatic);
void AddConstructor(lua_State* L, ClassRecord* record, std::unique_ptr<Callable> callable);
void AddMetaMethod(lua_State* L, ClassRecord* record, std::string_view name,
                   std::unique_ptr<Callable> callable);
void FinishClasses(lua_State* L);
void SetSource(lua_State* L, std::string_view source);

template <class T, class Base>
void AddBase() {
  ClassInfo& info = ClassOf<T>();
  ClassInfo* base = &ClassOf<Base>();
  for (const auto& existing : info.bases) {
    if (existing.info == base) return;
  }
  info.bases.push_back({base, [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); }});
}

template <class T>
void DescribeClass(std::string_view fullName) {
  ClassInfo& info = ClassOf<T>();
  info.name = std::string(fullName);
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    info.fromObjectId = [](std::uint64_t id) -> void* {
      engine::Object* object = engine::detail::LookUp(id);
      return object ? static_cast<T*>(object) : nullptr;
    };
    info.objectIdOf = [](void* object) -> std::uint64_t {
      return static_cast<engine::Object*>(static_cast<T*>(object))->Id();
    };
    info.isInstance = [](const engine::Object* object) { return dynamic_cast<const T*>(object) != nullptr; };
    if constexpr (std::is_base_of_v<engine::Component, T> && std::is_default_constructible_v<T> &&
                  !std::is_abstract_v<T>) {
      info.addComponent = [](engine::SceneObject& owner) -> engine::Object* {
        return owner.AddComponent<T>();
      };
    }
  }
  if constexpr (std::is_copy_constructible_v<T> && !std::is_polymorphic_v<T>) {
    info.copy = [](const void* value) -> std::shared_ptr<void> {
      return std::make_shared<T>(*static_cast<const T*>(value));
    };
    if constexpr (requires(const T& a, const T& b) {
                    { a == b } -> std::convertible_to<bool>;
                  }) {
      info.equal = [](const void* a, const void* b) {
        return static_cast<bool>(*static_cast<const T*>(a) == *static_cast<const T*>(b));
      };
    }
  }
}

// Hooks for other headers (engine objects) to describe their classes further.
template <class T>
struct ClassTraits {
  static void Describe(ClassInfo&) {}
};
}  // namespace detail

// Members shared by instance classes and static classes.
template <class Derived>
class MemberBuilder {
 public:
  // A static function (called with '.'): T.Name(args).
  template <class F>
  Derived& Function(std::string_view name, F f) {
    detail::AddMethod(L_, record_, name, detail::MakeCallable<false>(std::move(f)), true);
    return Self();
  }
  // A static property; read-only without a setter.
  template <class G>
  Derived& StaticProperty(std::string_view name, G getter) {
    detail::AddProperty(L_, record_, name, detail::MakeCallable<false>(std::move(getter)), nullptr, true);
    return Self();
  }
  template <class G, class S>
  Derived& StaticProperty(std::string_view name, G getter, S setter) {
    detail::AddProperty(L_, record_, name, detail::MakeCallable<false>(std::move(getter)),
                        detail::MakeCallable<false>(std::move(setter)), true);
    return Self();
  }
  template <class S>
  Derived& StaticWriteOnly(std::string_view name, S setter) {
    detail::AddProperty(L_, record_, name, nullptr, detail::MakeCallable<false>(std::move(setter)), true);
    return Self();
  }
  // A read-only static value (constants).
  template <class V>
  Derived& Constant(std::string_view name, V value) {
    return StaticProperty(name, [value = std::move(value)]() { return value; });
  }
  // A static variable, read/write.
  template <class V>
  Derived& StaticField(std::string_view name, V* variable) {
    return StaticProperty(
        name, [variable]() -> const V& { return *variable; },
        [variable](V value) { *variable = std::move(value); });
  }

 protected:
  MemberBuilder(lua_State* L, detail::ClassRecord* record) : L_(L), record_(record) {}
  Derived& Self() { return static_cast<Derived&>(*this); }
  lua_State* L_;
  detail::ClassRecord* record_;
};

class StaticClassBuilder : public MemberBuilder<StaticClassBuilder> {
 public:
  StaticClassBuilder(lua_State* L, detail::ClassRecord* record) : MemberBuilder(L, record) {}
};

template <class T>
class ClassBuilder : public MemberBuilder<ClassBuilder<T>> {
  using Base = MemberBuilder<ClassBuilder<T>>;

 public:
  ClassBuilder(lua_State* L, detail::ClassRecord* record) : Base(L, record) {}

  // T(args...) from Lua makes a script-owned object; several constructors are overloads.
  template <class... Args>
  ClassBuilder& Constructor() {
    return Factory([](Args... args) { return std::make_shared<T>(std::move(args)...); });
  }
  // A factory callable returning the new object (shared_ptr<T>, T, or an engine handle).
  template <class F>
  ClassBuilder& Factory(F factory) {
    detail::AddConstructor(this->L_, this->record_, detail::MakeCallable<false>(std::move(factory)));
    return *this;
  }
  // obj:Name(args): a member function, or a callable taking T&, const T& or T* first.
  template <class F>
  ClassBuilder& Method(std::string_view name, F f) {
    detail::AddMethod(this->L_, this->record_, name, detail::MakeCallable<true>(std::move(f)), false);
    return *this;
  }
  // obj.Name; read-only without a setter. Getters and setters are member functions or callables taking
  // the object first.
  template <class G>
  ClassBuilder& Property(std::string_view name, G getter) {
    detail::AddProperty(this->L_, this->record_, name, detail::MakeCallable<true>(std::move(getter)), nullptr,
                        false);
    return *this;
  }
  template <class G, class S>
  ClassBuilder& Property(std::string_view name, G getter, S setter) {
    detail::AddProperty(this->L_, this->record_, name, detail::MakeCallable<true>(std::move(getter)),
                        detail::MakeCallable<true>(std::move(setter)), false);
    return *this;
  }
  template <class S>
  ClassBuilder& WriteOnly(std::string_view name, S setter) {
    detail::AddProperty(this->L_, this->record_, name, nullptr, detail::MakeCallable<true>(std::move(setter)),
                        false);
    return *this;
  }
  // A metamethod of the instances ("__add", "__tostring", "__lt", ...): a static callable taking the
  // operands as its arguments.
  template <class F>
  ClassBuilder& Operator(std::string_view metaName, F f) {
    detail::AddMetaMethod(this->L_, this->record_, metaName, detail::MakeCallable<false>(std::move(f)));
    return *this;
  }
  // A data member, read/write.
  template <class V, class C>
  ClassBuilder& Field(std::string_view name, V C::*member) {
    return Property(
        name, [member](C& self) -> const V& { return self.*member; },
        [member](C& self, V value) { self.*member = std::move(value); });
  }
  template <class V, class C>
  ClassBuilder& ReadOnlyField(std::string_view name, V C::*member) {
    return Property(name, [member](C& self) -> const V& { return self.*member; });
  }
};

class Binder {
 public:
  explicit Binder(LuaState& state) : L_(state.L()) {}
  explicit Binder(lua_State* L) : L_(L) {}
  ~Binder() { Finish(); }
  Binder(const Binder&) = delete;
  Binder& operator=(const Binder&) = delete;

  // An instance class with its bases (each registered with Class as well, before or after).
  template <class T, class... Bases>
  ClassBuilder<T> Class(std::string_view fullName) {
    (detail::AddBase<T, Bases>(), ...);
    detail::DescribeClass<T>(fullName);
    detail::ClassTraits<T>::Describe(detail::ClassOf<T>());
    return ClassBuilder<T>(L_, detail::OpenClass(L_, &detail::ClassOf<T>(), fullName));
  }
  // A class of static members only: calling or constructing it is an error.
  StaticClassBuilder StaticClass(std::string_view fullName) {
    return StaticClassBuilder(L_, detail::OpenStaticClass(L_, fullName));
  }
  // Labels the classes registered from now on with the subsystem registering them (for the surface
  // listing, bridge/script_surface.h).
  void SetSource(std::string_view source) { detail::SetSource(L_, source); }
  // Makes inherited members reachable on derived classes; safe to call more than once.
  void Finish() {
    if (L_) detail::FinishClasses(L_);
  }
  lua_State* L() const { return L_; }

 private:
  lua_State* L_;
};

}  // namespace bridge
