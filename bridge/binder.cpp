#include "bridge/binder.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "bridge/binder_state.h"
#include "bridge/lua_error.h"
#include "bridge/object_box.h"
#include "bridge/state_core.h"

// Registration: namespaces, class tables and instance metatables, member tables, and the finishing step
// that makes inherited members reachable.

namespace bridge::detail {

namespace {
char g_bindingsKey;
char g_eqKey;

// The records live until the state closes. Reached through the debug library, the finalizer could be run
// by a script while every bound closure still points into the records; it refuses then, and a second run
// finds nothing to free.
int BindingsGc(lua_State* L) {
  auto** holder = static_cast<StateBindings**>(lua_touserdata(L, 1));
  if (!holder || !*holder) return 0;
  if (const StateCore* core = CoreOf(L); core && core->alive) {
    return luaL_error(L, "the binder's records cannot be finalized while the state is open");
  }
  delete *holder;
  *holder = nullptr;
  return 0;
}

// Scripts see this instead of a metatable (getmetatable), so they cannot reach the finalizers or replace
// the metamethods; the C API still sees the real one.
void ProtectMetatable(lua_State* L, const std::string& name) {
  lua_pushliteral(L, "__metatable");
  lua_pushlstring(L, name.data(), name.size());
  lua_rawset(L, -3);
}

void PushMetaFunction(lua_State* L, const char* name, lua_CFunction f, void* upvalue1, int upvalueTable) {
  lua_pushstring(L, name);
  if (upvalueTable) lua_rawgeti(L, LUA_REGISTRYINDEX, upvalueTable);
  lua_pushlightuserdata(L, upvalue1);
  lua_pushcclosure(L, f, upvalueTable ? 2 : 1);
  lua_rawset(L, -3);
}

int NewTableRef(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Walks (and creates) the namespace tables of "A.B.C" from the globals; leaves the table that holds the
// last part on the stack and returns that part.
std::string PushNamespace(lua_State* L, std::string_view fullName) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  while (true) {
    const size_t dot = fullName.find('.');
    if (dot == std::string_view::npos) return std::string(fullName);
    const std::string part(fullName.substr(0, dot));
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    } else if (!lua_istable(L, -1)) {
      lua_pop(L, 2);
      throw std::logic_error("registration failed for '" + std::string(fullName) + "': '" + part +
                             "' is not a table");
    }
    lua_remove(L, -2);
    fullName.remove_prefix(dot + 1);
  }
}

void PushSharedEq(lua_State* L) {
  lua_pushlightuserdata(L, &g_eqKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, BoxEq);
  lua_pushlightuserdata(L, &g_eqKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// A class nested in another ("A.Outer.Inner") registered before its outer class left a plain namespace
// table where the outer class goes: its entries move into the class table (namespace table at -2, class
// table on top), so the nested class stays reachable.
void CarryNestedClasses(lua_State* L, const std::string& last) {
  lua_pushlstring(L, last.data(), last.size());
  lua_rawget(L, -3);
  if (lua_istable(L, -1)) {
    if (lua_getmetatable(L, -1)) {
      lua_pop(L, 2);  // a class table already: registered again, nothing nested to carry
      return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -5);
    }
  }
  lua_pop(L, 1);
}

ClassRecord* CreateRecord(lua_State* L, ClassInfo* cls, std::string_view fullName, bool isStatic) {
  StateBindings& bindings = BindingsOf(L);
  auto owned = std::make_unique<ClassRecord>();
  ClassRecord* record = owned.get();
  record->cls = cls;
  record->name = std::string(fullName);
  record->isStatic = isStatic;
  record->source = bindings.source;
  record->ownRef = NewTableRef(L);
  record->membersRef = NewTableRef(L);
  record->staticsRef = NewTableRef(L);
  bindings.records.push_back(std::move(owned));
  bindings.byName[record->name] = record;
  bindings.byClass[cls] = record;

  const int base = lua_gettop(L);
  const std::string last = PushNamespace(L, fullName);
  // The class table and its metatable.
  lua_newtable(L);
  CarryNestedClasses(L, last);
  lua_newtable(L);
  PushMetaFunction(L, "__index", ClassIndex, record, record->staticsRef);
  PushMetaFunction(L, "__newindex", ClassNewIndex, record, record->staticsRef);
  PushMetaFunction(L, "__tostring", ClassToString, record, 0);
  PushMetaFunction(L, "__call", StaticConstructError, record, 0);
  lua_pushliteral(L, "__class");
  lua_pushlightuserdata(L, cls);
  lua_rawset(L, -3);
  ProtectMetatable(L, "class " + record->name);
  lua_setmetatable(L, -2);
  lua_pushlstring(L, last.data(), last.size());
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_settop(L, base);

  // "New" refuses until a constructor is added.
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->staticsRef);
  lua_pushlightuserdata(L, record);
  lua_pushcclosure(L, StaticConstructError, 1);
  lua_setfield(L, -2, "New");
  lua_pop(L, 1);

  if (!isStatic) {
    // The instance metatable: [1] marker, [2] class, then the metamethods.
    lua_newtable(L);
    lua_pushlightuserdata(L, BoxMarker());
    lua_rawseti(L, -2, 1);
    lua_pushlightuserdata(L, cls);
    lua_rawseti(L, -2, 2);
    PushMetaFunction(L, "__index", InstanceIndex, record, record->membersRef);
    PushMetaFunction(L, "__newindex", InstanceNewIndex, record, record->membersRef);
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, -2, "__tostring");
    PushSharedEq(L);
    lua_setfield(L, -2, "__eq");
    lua_pushlstring(L, record->name.data(), record->name.size());
    lua_setfield(L, -2, "__name");
    ProtectMetatable(L, record->name);
    lua_pushlightuserdata(L, cls);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  assert(lua_gettop(L) == base);
  return record;
}

// Stores the value on top (popped) under `name`: in the statics, or in the own and visible members.
void StoreMember(lua_State* L, ClassRecord* record, std::string_view name, bool isStatic) {
  for (int ref :
       {isStatic ? record->staticsRef : record->ownRef, isStatic ? LUA_NOREF : record->membersRef}) {
    if (ref == LUA_NOREF) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushlstring(L, name.data(), name.size());
    if (ref == record->membersRef) {
      if (lua_islightuserdata(L, -3)) {
        record->propertiesByName.Set(lua_tostring(L, -1),
                                     static_cast<const Property*>(lua_touserdata(L, -3)));
      } else {
        record->propertiesByName.Erase(lua_tostring(L, -1));
      }
    }
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// A member registered again under a name already taken replaces the earlier one in Lua, so in the list too.
void RecordEntry(ClassRecord* record, MemberEntry entry) {
  auto same = std::find_if(record->entries.begin(), record->entries.end(), [&](const MemberEntry& e) {
    return e.isStatic == entry.isStatic && e.name == entry.name;
  });
  if (same == record->entries.end()) {
    record->entries.push_back(std::move(entry));
  } else {
    *same = std::move(entry);
  }
}

OverloadSet* OverloadFor(lua_State* L, ClassRecord* record, std::string_view name, bool isStatic) {
  auto& map = isStatic ? record->functions : record->methods;
  auto it = map.find(name);
  if (it != map.end()) return it->second;
  StateBindings& bindings = BindingsOf(L);
  auto owned = std::make_unique<OverloadSet>();
  OverloadSet* set = owned.get();
  set->qualified = record->name + "." + std::string(name);
  set->method = !isStatic;
  bindings.overloads.push_back(std::move(owned));
  map.emplace(std::string(name), set);
  RecordEntry(record, {std::string(name), isStatic, false, nullptr, set});
  lua_pushlightuserdata(L, set);
  lua_pushcclosure(L, OverloadEntry, 1);
  StoreMember(L, record, name, isStatic);
  return set;
}

void CopyMissing(lua_State* L, int from, int to) {
  lua_pushnil(L);
  while (lua_next(L, from)) {
    lua_pushvalue(L, -2);
    lua_rawget(L, to);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (present) {
      lua_pop(L, 1);
    } else {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, to);
    }
  }
}

void CollectAncestors(const ClassInfo* cls, std::vector<const ClassInfo*>& out) {
  for (const auto& base : cls->bases) {
    out.push_back(base.info);
    CollectAncestors(base.info, out);
  }
}
}  // namespace

StateBindings& BindingsOf(lua_State* L) {
  lua_pushlightuserdata(L, &g_bindingsKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (auto** holder = static_cast<StateBindings**>(lua_touserdata(L, -1))) {
    lua_pop(L, 1);
    return **holder;
  }
  lua_pop(L, 1);
  auto** holder = static_cast<StateBindings**>(lua_newuserdata(L, sizeof(StateBindings*)));
  *holder = new StateBindings();
  lua_newtable(L);
  lua_pushcfunction(L, BindingsGc);
  lua_setfield(L, -2, "__gc");
  ProtectMetatable(L, "bindings");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &g_bindingsKey);
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return **holder;
}

ClassRecord* OpenClass(lua_State* L, ClassInfo* cls, std::string_view fullName) {
  StateBindings& bindings = BindingsOf(L);
  auto it = bindings.byClass.find(cls);
  if (it != bindings.byClass.end()) return it->second;
  return CreateRecord(L, cls, fullName, false);
}

ClassRecord* OpenStaticClass(lua_State* L, std::string_view fullName) {
  StateBindings& bindings = BindingsOf(L);
  auto it = bindings.byName.find(fullName);
  if (it != bindings.byName.end()) return it->second;
  bindings.staticInfos.push_back(std::make_unique<ClassInfo>(typeid(void)));
  ClassInfo* cls = bindings.staticInfos.back().get();
  cls->name = std::string(fullName);
  cls->isStatic = true;
  return CreateRecord(L, cls, fullName, true);
}

void AddMethod(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> callable,
               bool isStatic) {
  OverloadFor(L, record, name, isStatic)->candidates.push_back(std::move(callable));
}

void AddProperty(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter, bool isStatic) {
  StateBindings& bindings = BindingsOf(L);
  auto owned = std::make_unique<Property>();
  owned->qualified = record->name + "." + std::string(name);
  owned->getter = std::move(getter);
  owned->setter = std::move(setter);
  RecordEntry(record, {std::string(name), isStatic, true, owned.get(), nullptr});
  lua_pushlightuserdata(L, owned.get());
  StoreMember(L, record, name, isStatic);
  bindings.properties.push_back(std::move(owned));
}

void AddConstructor(lua_State* L, ClassRecord* record, std::unique_ptr<Callable> callable) {
  if (!record->constructor) {
    StateBindings& bindings = BindingsOf(L);
    auto owned = std::make_unique<OverloadSet>();
    owned->qualified = record->name + ".New";
    record->constructor = owned.get();
    bindings.overloads.push_back(std::move(owned));
    // T(...) and T.New(...) both construct.
    const int base = lua_gettop(L);
    const std::string last = PushNamespace(L, record->name);
    lua_getfield(L, -1, last.c_str());
    lua_getmetatable(L, -1);
    lua_pushlightuserdata(L, record->constructor);
    lua_pushcclosure(L, ConstructEntry, 1);
    lua_setfield(L, -2, "__call");
    lua_settop(L, base);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record->staticsRef);
    lua_pushlightuserdata(L, record->constructor);
    lua_pushcclosure(L, OverloadEntry, 1);
    lua_setfield(L, -2, "New");
    lua_pop(L, 1);
  }
  record->constructor->candidates.push_back(std::move(callable));
}

void AddMetaMethod(lua_State* L, ClassRecord* record, std::string_view name,
                   std::unique_ptr<Callable> callable) {
  auto it = record->metaMethods.find(name);
  OverloadSet* set = it == record->metaMethods.end() ? nullptr : it->second;
  if (!set) {
    auto owned = std::make_unique<OverloadSet>();
    owned->qualified = record->name + "." + std::string(name);
    set = owned.get();
    BindingsOf(L).overloads.push_back(std::move(owned));
    record->metaMethods.emplace(std::string(name), set);
    if (PushClassMetatable(L, record->cls)) {
      lua_pushlstring(L, name.data(), name.size());
      lua_pushlightuserdata(L, set);
      lua_pushcclosure(L, OverloadEntry, 1);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
  }
  set->candidates.push_back(std::move(callable));
}

void FinishClasses(lua_State* L) {
  StateBindings& bindings = BindingsOf(L);
  const int base = lua_gettop(L);
  for (const auto& record : bindings.records) {
    if (record->isStatic) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, record->membersRef);
    const int members = lua_gettop(L);
    // Rebuilt from scratch so a member added to a class after an earlier finish still overrides its base.
    lua_pushnil(L);
    while (lua_next(L, members)) {
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, members);
    }
    record->propertiesByName.Clear();
    std::vector<const ClassInfo*> chain{record->cls};
    CollectAncestors(record->cls, chain);
    // Nearest definition wins: copy own members first, then each ancestor's where still missing.
    for (const ClassInfo* cls : chain) {
      auto it = bindings.byClass.find(cls);
      if (it == bindings.byClass.end()) continue;
      lua_rawgeti(L, LUA_REGISTRYINDEX, it->second->ownRef);
      CopyMissing(L, lua_gettop(L), members);
      lua_pop(L, 1);
    }
    lua_pushnil(L);
    while (lua_next(L, members)) {
      if (lua_islightuserdata(L, -1) && lua_type(L, -2) == LUA_TSTRING) {
        record->propertiesByName.Set(lua_tostring(L, -2),
                                     static_cast<const Property*>(lua_touserdata(L, -1)));
      }
      lua_pop(L, 1);
    }
    lua_settop(L, base);
  }
}

void SetSource(lua_State* L, std::string_view source) {
  BindingsOf(L).source = std::string(source);
}

ClassInfo* ClassOfTable(lua_State* L, int index) {
  if (!lua_istable(L, index) || !lua_getmetatable(L, index)) return nullptr;
  lua_pushliteral(L, "__class");
  lua_rawget(L, -2);
  auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  // Only classes registered with this state count: a script could put any value under "__class".
  if (!cls) return nullptr;
  const StateBindings& bindings = BindingsOf(L);
  return bindings.byClass.count(cls) ? cls : nullptr;
}

}  // namespace bridge::detail
