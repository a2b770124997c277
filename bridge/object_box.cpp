/*
 * Wraps C++ objects in Lua userdata and reuses the userdata of an object already pushed as the
 * same class, so that identity holds in Lua. A push picks the class first, then looks in a weak
 * registry cache and builds a new box only on a miss; registered values skip the cache and are
 * copied. Engine objects are held by id and resolved at each use, others by pointer with an
 * optional owner. The metamethods compare, print and finalize these boxes.
 */
#include "bridge/object_box.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "bridge/lua_arg.h"
#include "engine/core/object.h"

namespace bridge::detail {

namespace {
// Every instance metatable holds this marker at [1] and its ClassInfo at [2].
char g_boxMarker;
// Registry keys of the weak identity caches.
char g_addressCacheKey;
// Ids and addresses have separate caches because an id of 4096 and an object at 0x1000 would give
// the same key.
char g_engineCacheKey;

// Created on first use with weak values, so a cached userdata can still be collected. Leaves the
// table on top in either case.
void PushCache(lua_State* L, char* key) {
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Looks for a cached userdata; pushes it and returns true when it still stands for this object.
bool PushCached(lua_State* L, int cache, std::uint64_t key, const ClassInfo* cls, const void* identity,
                std::uint64_t id) {
  PushIdentityKey(L, key);
  lua_rawget(L, cache);
  Box* box = ToBox(L, -1);
  // The same address may have been pushed before as another class; that entry misses here and the
  // caller's new box replaces it.
  if (box && !box->finalized && box->cls == cls &&
      (box->kind == Box::Kind::Engine ? box->id == id : box->identity == identity)) {
    return true;
  }
  lua_pop(L, 1);
  return false;
}

Box* NewBox(lua_State* L, ClassInfo* cls) {
  void* memory = lua_newuserdata(L, sizeof(Box));
  Box* box = new (memory) Box();
  box->cls = cls;
  if (!PushClassMetatable(L, cls)) {
    // Unreachable for callers that picked a registered class; keep the box collectable anyway.
    lua_newtable(L);
  }
  // Set only once the box is constructed, so a finalizer cannot meet raw memory.
  lua_setmetatable(L, -2);
  return box;
}

// Expects the new userdata on top: with cache and key pushed above it, it sits at -3. Popping the
// cache leaves it on top again.
void Remember(lua_State* L, char* cacheKey, std::uint64_t key) {
  PushCache(L, cacheKey);
  PushIdentityKey(L, key);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

std::string ClassLabel(const Box& box) {
  return box.cls && !box.cls->name.empty() ? box.cls->name : "object";
}
}  // namespace

void PushIdentityKey(lua_State* L, std::uint64_t value) {
  // Below 2^53 a number is the exact value and costs no string; above (tagged pointers, ids of much
  // reused slots) the eight bytes themselves are the key. Numbers and strings never equal each other.
  constexpr std::uint64_t kExact = 1ull << 53;
  if (value < kExact) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
  } else {
    // As a double, 2^53 + 1 would round to 2^53 and two ids would share one key.
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    lua_pushlstring(L, bytes, sizeof bytes);
  }
}

bool PushClassMetatable(lua_State* L, const ClassInfo* cls) {
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

void* BoxMarker() {
  return &g_boxMarker;
}

void PushObject(lua_State* L, ClassInfo* cls, void* object, void* identity, std::shared_ptr<void> owner,
                bool borrowed) {
  // Such classes go by id alone: the pointer, identity and owner are dropped, and the object is
  // looked up again at each use.
  if (cls->fromObjectId && cls->objectIdOf) {
    PushEngineObject(L, cls, cls->objectIdOf(object));
    return;
  }
  PushCache(L, &g_addressCacheKey);
  const int cache = lua_gettop(L);
  // The most-derived address is the key, so pointers to different bases of one object can find the
  // same userdata.
  const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(identity));
  if (PushCached(L, cache, key, cls, identity, 0)) {
    lua_remove(L, cache);
    return;
  }
  lua_pop(L, 1);
  Box* box = NewBox(L, cls);
  box->kind = borrowed ? Box::Kind::Borrowed : Box::Kind::Shared;
  box->ptr = object;
  box->identity = identity;
  box->owner = std::move(owner);
  Remember(L, &g_addressCacheKey, key);
}

void PushEngineObject(lua_State* L, ClassInfo* cls, std::uint64_t id) {
  // Id 0 stands for no object. Other ids are not checked for life here; Resolve does that on
  // access.
  if (id == 0) {
    lua_pushnil(L);
    return;
  }
  PushCache(L, &g_engineCacheKey);
  const int cache = lua_gettop(L);
  if (PushCached(L, cache, id, cls, nullptr, id)) {
    lua_remove(L, cache);
    return;
  }
  lua_pop(L, 1);
  Box* box = NewBox(L, cls);
  box->kind = Box::Kind::Engine;
  box->id = id;
  Remember(L, &g_engineCacheKey, id);
}

ClassInfo* PickClass(lua_State* L, ClassInfo* staticCls, const std::type_info* dynamicType, void*& object,
                     void* mostDerived) {
  if (dynamicType && (!staticCls || *dynamicType != staticCls->type)) {
    ClassInfo* dynamicCls = FindClass(*dynamicType);
    if (dynamicCls && PushClassMetatable(L, dynamicCls)) {
      lua_pop(L, 1);
      // A base pointer can differ from the start of the full object under multiple inheritance,
      // and the box must hold the address that fits its class.
      object = mostDerived;
      return dynamicCls;
    }
  }
  if (staticCls && PushClassMetatable(L, staticCls)) {
    lua_pop(L, 1);
    return staticCls;
  }
  throw std::logic_error(std::string("no class registered for C++ type ") + (dynamicType ? dynamicType->name()
                                                                             : staticCls
                                                                                 ? staticCls->type.name()
                                                                                 : "?"));
}

int BoxGc(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (!box || box->finalized) return 0;
  // Releasing the owner is all the teardown a box needs; the rest is plain data. The weak caches may still
  // see a finalized box until the next collection, so it is marked rather than wiped.
  box->finalized = true;
  // Cleared before the owner goes, so nothing run by the object's destructor can reach it through
  // this box.
  box->ptr = nullptr;
  box->owner.reset();
  return 0;
}

int BoxEq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  bool equal = false;
  // Finalized boxes equal nothing here. Engine boxes compare ids whatever their classes; the
  // others use the class's own equality if it has one, else the address.
  if (a && b && a->kind == b->kind && !a->finalized && !b->finalized) {
    if (a->kind == Box::Kind::Engine) {
      equal = a->id == b->id;
    } else if (a->cls == b->cls && a->cls->equal) {
      equal = a->cls->equal(a->ptr, b->ptr);
    } else {
      equal = a->identity == b->identity;
    }
  }
  lua_pushboolean(L, equal);
  return 1;
}

int BoxToString(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (!box) {
    lua_pushliteral(L, "object");
    return 1;
  }
  const bool dead = box->finalized || !Resolve(*box);
  lua_pushfstring(L, "%s: %p%s", ClassLabel(*box).c_str(), lua_topointer(L, 1), dead ? " (destroyed)" : "");
  return 1;
}

// LuaArg's object pushers.
void PushSharedObject(lua_State* L, std::type_index staticType, void* object,
                      const std::type_info* dynamicType, void* mostDerived, std::shared_ptr<void> owner) {
  ClassInfo* cls = PickClass(L, FindClass(staticType), dynamicType, object, mostDerived);
  PushObject(L, cls, object, mostDerived, std::move(owner), false);
}

void PushBorrowedObject(lua_State* L, std::type_index staticType, void* object,
                        const std::type_info* dynamicType, void* mostDerived) {
  ClassInfo* cls = PickClass(L, FindClass(staticType), dynamicType, object, mostDerived);
  PushObject(L, cls, object, mostDerived, nullptr, true);
}

void PushRegisteredValue(lua_State* L, std::type_index type, const void* value) {
  ClassInfo* cls = FindClass(type);
  if (!cls || !cls->copy || !PushClassMetatable(L, cls)) {
    throw std::logic_error(std::string("no value type registered for C++ type ") + type.name());
  }
  lua_pop(L, 1);
  std::shared_ptr<void> copy = cls->copy(value);
  // Taken before the move below empties copy.
  void* raw = copy.get();
  // Values are copies: no identity cache, each push is a new userdata.
  Box* box = NewBox(L, cls);
  box->kind = Box::Kind::Shared;
  box->ptr = raw;
  box->identity = raw;
  box->owner = std::move(copy);
}

}  // namespace bridge::detail

namespace bridge::detail {

void PushEngineHandle(lua_State* L, std::type_index staticType, engine::Object* object) {
  if (!object || object->IsDestroyed()) {
    lua_pushnil(L);
    return;
  }
  // typeid reads the live object for its dynamic type, so the null and destroyed checks come
  // first.
  ClassInfo* cls = FindClass(typeid(*object));
  if (!cls || !cls->fromObjectId || !PushClassMetatable(L, cls)) {
    // Used when the dynamic class is unknown, has no id lookup or is absent from this state.
    cls = FindClass(staticType);
    if (!cls || !cls->fromObjectId || !PushClassMetatable(L, cls)) {
      throw std::logic_error(std::string("no class registered for C++ type ") + typeid(*object).name());
    }
  }
  lua_pop(L, 1);
  PushEngineObject(L, cls, object->Id());
}

}  // namespace bridge::detail
