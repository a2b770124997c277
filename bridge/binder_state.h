#pragma once

// Bridge internals: the binder's per-state records.

#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/binder_invoke.h"
#include "bridge/class_info.h"
#include "bridge/pointer_map.h"

namespace bridge::detail {

struct OverloadSet {
  std::string qualified;  // "CorvaneFramework.Log.info"
  bool method = false;
  std::vector<std::unique_ptr<Callable>> candidates;
};

struct Property {
  std::string qualified;
  std::unique_ptr<Callable> getter;  // null: write-only
  std::unique_ptr<Callable> setter;  // null: read-only
};

// What a member was registered as, in registration order, for listing the surface.
struct MemberEntry {
  std::string name;
  bool isStatic = false;
  bool isProperty = false;  // else a method or function
  const Property* property = nullptr;
  const OverloadSet* overloads = nullptr;
};

struct ClassRecord {
  ClassInfo* cls = nullptr;
  std::string name;
  std::string source;  // the registering subsystem's label (Binder::SetSource)
  bool isStatic = false;
  std::vector<MemberEntry> entries;
  int ownRef = LUA_NOREF;      // own instance members: name -> function | lightuserdata(Property)
  int membersRef = LUA_NOREF;  // own and inherited, what __index reads
  int staticsRef = LUA_NOREF;  // static members of the class table
  OverloadSet* constructor = nullptr;
  std::map<std::string, OverloadSet*, std::less<>> methods;
  std::map<std::string, OverloadSet*, std::less<>> functions;
  std::map<std::string, OverloadSet*, std::less<>> metaMethods;
  // Instance properties (own and inherited) by the address of their interned Lua name: LuaJIT interns
  // strings and the members table keeps the names alive, so every Lua string with that name is that
  // address. Lets property reads skip the table lookup.
  PointerMap<const Property*> propertiesByName;
};

struct StateBindings {
  std::vector<std::unique_ptr<OverloadSet>> overloads;
  std::vector<std::unique_ptr<Property>> properties;
  std::vector<std::unique_ptr<ClassRecord>> records;
  std::vector<std::unique_ptr<ClassInfo>> staticInfos;  // static classes have no C++ type
  std::map<std::string, ClassRecord*, std::less<>> byName;
  std::map<const ClassInfo*, ClassRecord*> byClass;
  std::string source;  // label given to records created from now on
};

// The records of a state, created on first use and freed when the state closes.
StateBindings& BindingsOf(lua_State* L);

// Chooses an overload of `set` for the arguments from `first` on and runs it: the count of results, or
// < 0 with the error message on top (-2: a Lua error passing through, already positioned).
int Dispatch(lua_State* L, const OverloadSet* set, int first) noexcept;

// The C functions of the closures and metatables the binder makes.
int OverloadEntry(lua_State* L);         // upvalue: OverloadSet
int ConstructEntry(lua_State* L);        // upvalue: OverloadSet; argument 1 is the class table
int StaticConstructError(lua_State* L);  // upvalue: ClassRecord
int InstanceIndex(lua_State* L);         // upvalues: members table, ClassRecord
int InstanceNewIndex(lua_State* L);      // upvalues: members table, ClassRecord
int ClassIndex(lua_State* L);            // upvalues: statics table, ClassRecord
int ClassNewIndex(lua_State* L);         // upvalues: statics table, ClassRecord
int ClassToString(lua_State* L);         // upvalue: ClassRecord

}  // namespace bridge::detail
