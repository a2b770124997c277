#pragma once

// Bridge internals: the userdata behind every bound object in Lua.

#include <cstdint>
#include <lua.hpp>
#include <memory>

#include "bridge/class_info.h"

namespace bridge::detail {

struct Box {
  enum class Kind : std::uint8_t { Shared, Borrowed, Engine };
  // Tells our boxes from other userdata of the same size without a metatable lookup on every access;
  // scripts cannot forge userdata contents.
  static constexpr std::uint64_t kMagic = 0x43564258424f5831ull;

  std::uint64_t magic = kMagic;
  ClassInfo* cls = nullptr;  // the class the object was pushed as (its metatable's class)
  Kind kind = Kind::Shared;
  bool finalized = false;
  void* ptr = nullptr;          // the object as `cls` (Shared, Borrowed)
  std::uint64_t id = 0;         // the engine object id (Engine)
  void* identity = nullptr;     // most-derived address, for identity (Shared, Borrowed)
  std::shared_ptr<void> owner;  // keeps a Shared object alive
};

// The object as its box class; null once an engine object was destroyed or the box was finalized (a
// script can run a finalizer by hand through the debug library; the box must not reach the object then).
inline void* Resolve(const Box& box) {
  if (box.finalized) [[unlikely]]
    return nullptr;
  if (box.kind == Box::Kind::Engine) return box.cls->fromObjectId(box.id);
  return box.ptr;
}

// The marker every instance metatable holds at [1].
void* BoxMarker();

// Our box at `index`, or null for any other value.
inline Box* ToBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(Box)) return nullptr;
  auto* box = static_cast<Box*>(lua_touserdata(L, index));
  return box->magic == Box::kMagic ? box : nullptr;
}

// The class tables of a state: metatable of `cls` pushed, or false returned (nothing pushed).
bool PushClassMetatable(lua_State* L, const ClassInfo* cls);

// Pushes the identity-cache key of an address or an engine object id: every bit of it counts.
void PushIdentityKey(lua_State* L, std::uint64_t value);

// Pushes an object; a live object already in Lua is pushed as the same userdata (identity equality).
void PushObject(lua_State* L, ClassInfo* cls, void* object, void* identity, std::shared_ptr<void> owner,
                bool borrowed);
void PushEngineObject(lua_State* L, ClassInfo* cls, std::uint64_t id);

// Picks the class to push an object of static class `staticCls` as: its dynamic class when that is
// registered in this state, else the static one. Adjusts `object` to match. Throws when neither is.
ClassInfo* PickClass(lua_State* L, ClassInfo* staticCls, const std::type_info* dynamicType, void*& object,
                     void* mostDerived);

// Metamethods shared by every instance metatable.
int BoxGc(lua_State* L);
int BoxEq(lua_State* L);
int BoxToString(lua_State* L);

}  // namespace bridge::detail
