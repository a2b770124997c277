#pragma once

// Bridge internals: what the binder knows about a bound C++ class, shared by every state.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {
class Object;
class SceneObject;
}  // namespace engine

namespace bridge::detail {

struct ClassInfo {
  struct Base {
    ClassInfo* info;
    void* (*upcast)(void*);  // pointer as this class -> pointer as the base
  };

  explicit ClassInfo(std::type_index t) : type(t) {}

  std::type_index type;
  std::string name;  // full Lua name ("CorvaneFramework.Network.Cluster.Request"), set at registration
  std::vector<Base> bases;
  bool isStatic = false;
  // Engine objects cross as handles (object ids) and are resolved on every access.
  void* (*fromObjectId)(std::uint64_t id) = nullptr;
  std::uint64_t (*objectIdOf)(void* object) = nullptr;
  // Engine classes: whether an object is one (GetComponent(T)), and, for components that scripts may
  // add, the adding (AddComponent(T)).
  bool (*isInstance)(const engine::Object* object) = nullptr;
  engine::Object* (*addComponent)(engine::SceneObject& owner) = nullptr;
  // Copy of a value (for returning by value and registered value types); null when not copyable.
  std::shared_ptr<void> (*copy)(const void* value) = nullptr;
  // Value equality for __eq of value types; null compares identity.
  bool (*equal)(const void* a, const void* b) = nullptr;
  // The last class found to derive from this one: most calls see the same class again and again.
  mutable const ClassInfo* lastDerived = nullptr;
};

// The process-wide entry for a C++ type, created on first use.
ClassInfo& ClassEntry(std::type_index type);
// The entry when one exists, else null.
ClassInfo* FindClass(std::type_index type);
// `object` (a pointer as `from`) as a pointer to `to`, walking the registered bases; null when `to` is
// not `from` or one of its bases.
void* CastToBase(const ClassInfo* from, void* object, const ClassInfo* to);
inline void* CastTo(const ClassInfo* from, void* object, const ClassInfo* to) {
  return from == to ? object : CastToBase(from, object, to);
}
bool DerivesFromBase(const ClassInfo* from, const ClassInfo* to);
inline bool DerivesFrom(const ClassInfo* from, const ClassInfo* to) {
  if (from == to || to->lastDerived == from) return true;
  if (!DerivesFromBase(from, to)) return false;
  to->lastDerived = from;
  return true;
}

template <class T>
ClassInfo& ClassOf() {
  static ClassInfo& info = ClassEntry(typeid(T));
  return info;
}

}  // namespace bridge::detail
