#include "bridge/binder.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "bridge/binder_state.h"
#include "bridge/lua_error.h"
#include "bridge/object_box.h"

namespace bridge::detail {

namespace {
char g_bindingsKey;
char g_eqKey;

int BindingsGc(lua_State* L) {
  auto** holder = static_cast<StateBindings**>(lua_touserdata(L, 1));
  delete *holder;
  *holder = nullptr;
  return 0;
}

// Raises an error message left on the stack by Dispatch (< 0), with the caller's position for binder
// errors (-1) and as it is for Lua errors passing through (-2). No C++ object is alive in the callers.
int Raise(lua_State* L, int status) {
  if (status == -1) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

// obj:Method(...) and T.Function(...) closures: upvalue 1 is the OverloadSet.
int OverloadEntry(lua_State* L) {
  const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int status = Dispatch(L, set, 1);
  return status < 0 ? Raise(L, status) : status;
}

// Class table __call: the class table itself is argument 1.
int ConstructEntry(lua_State* L) {
  const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int status = Dispatch(L, set, 2);
  return status < 0 ? Raise(L, status) : status;
}

int StaticConstructError(lua_State* L) {
  const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  luaL_where(L, 1);
  lua_pushfstring(L, "%s is a static class and cannot be called or constructed", record->name.c_str());
  lua_concat(L, 2);
  return lua_error(L);
}

const Callable* Choose(lua_State* L, const OverloadSet* set, int first, int nargs, std::string& error) {
  if (set->candidates.size() == 1) {
    const Callable* only = set->candidates.front().get();
    if (nargs > only->inCount) {
      error = set->qualified + ": expected at most " + std::to_string(only->inCount) + " argument(s) " +
              only->signature + ", got " + std::to_string(nargs);
      return nullptr;
    }
    return only;
  }
  const Callable* best = nullptr;
  int bestScore = -1;
  bool bestExact = false;
  for (const auto& candidate : set->candidates) {
    const int score = candidate->Score(L, first, nargs);
    if (score < 0) continue;
    const bool exact = candidate->inCount == nargs;
    if (!best || (exact && !bestExact) || (exact == bestExact && score > bestScore)) {
      best = candidate.get();
      bestScore = score;
      bestExact = exact;
    }
  }
  if (best) return best;
  error = set->qualified + ": no overload takes (";
  for (int i = 0; i < nargs; ++i) error += (i ? ", " : "") + TypeNameAt(L, first + i);
  error += "); expected ";
  for (size_t i = 0; i < set->candidates.size(); ++i) {
    error += (i ? " or " : "") + set->candidates[i]->signature;
  }
  return nullptr;
}

// The message of the last failure, filled in the cold paths so the hot paths hold no string. Lua runs on
// one thread per state; thread_local keeps states of different threads apart anyway.
thread_local std::string t_error;

// Pushes t_error (outside any catch block) and returns `status`.
int PushError(lua_State* L, int status) {
  lua_pushlstring(L, t_error.data(), t_error.size());
  return status;
}

// The object at `index` as `cls`; null with t_error set for a bad or destroyed self.
void* SelfAt(lua_State* L, int index, const ClassInfo* cls, const std::string& qualified) {
  Box* box = ToBox(L, index);
  if (box && box->kind == Box::Kind::Engine && cls->fromObjectId && DerivesFrom(box->cls, cls)) {
    if (void* object = cls->fromObjectId(box->id)) return object;
  }
  if (!box) {
    t_error =
        qualified + ": expected " + cls->name + " as self (call it with ':'), got " + TypeNameAt(L, index);
    return nullptr;
  }
  void* object = Resolve(*box);
  if (!object) {
    t_error = qualified + ": object was destroyed";
    return nullptr;
  }
  void* cast = CastTo(box->cls, object, cls);
  if (!cast) t_error = qualified + ": expected " + cls->name + " as self, got " + box->cls->name;
  return cast;
}

// Describes the exception being handled into t_error: -2 for a Lua error passing through (its message
// already says where), -1 for the binder's own and C++ failures.
[[gnu::cold]] int DescribeFailure(lua_State* L, const std::string& qualified, int first,
                                  bool numbered) noexcept {
  try {
    throw;
  } catch (const ArgError& e) {
    const int position = numbered ? e.index - first + 1 : 0;
    t_error = qualified + ": " +
              (position >= 1 ? "argument " + std::to_string(position) + " " : std::string()) + "expected " +
              e.expected + ", got " + e.got;
  } catch (const DestroyedError&) {
    t_error = qualified + ": object was destroyed";
  } catch (const LuaError& e) {
    t_error = e.Message();
    return -2;
  } catch (const std::exception& e) {
    t_error = e.what();
    if (t_error == "object was destroyed") t_error = qualified + ": " + t_error;
  } catch (...) {
    t_error = qualified + ": unknown C++ exception";
  }
  (void)L;
  return -1;
}

// Runs one callable with the binder's error handling: count of results, or < 0 with the message pushed.
int Run(lua_State* L, const std::string& qualified, const Callable* callable, void* self, int first,
        bool numbered = true) noexcept {
  int status;
  try {
#ifdef CORVANE_BRIDGE_STACK_CHECKS
    const int top = lua_gettop(L);
#endif
    const int count = callable->Call(L, self, first);
#ifdef CORVANE_BRIDGE_STACK_CHECKS
    // Stack balance: a call leaves exactly its results above its arguments.
    assert(lua_gettop(L) == top + count);
#endif
    return count;
  } catch (...) {
    status = DescribeFailure(L, qualified, first, numbered);
  }
  return PushError(L, status);
}

void PushMetaFunction(lua_State* L, const char* name, lua_CFunction f, void* upvalue1, int upvalueTable) {
  lua_pushstring(L, name);
  if (upvalueTable) lua_rawgeti(L, LUA_REGISTRYINDEX, upvalueTable);
  lua_pushlightuserdata(L, upvalue1);
  lua_pushcclosure(L, f, upvalueTable ? 2 : 1);
  lua_rawset(L, -3);
}

// Instance __index(obj, key): upvalue 1 the members table, 2 the record.
int InstanceIndex(lua_State* L) {
  const Property* property = nullptr;
  if (lua_type(L, 2) == LUA_TSTRING) {
    const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(2)));
    property = record->propertiesByName.Find(lua_tostring(L, 2));
  }
  if (!property) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_islightuserdata(L, -1)) return 1;  // a method, or nil for an unknown name
    property = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
  }
  int status;
  if (!property->getter) {
    t_error = property->qualified + " is write-only";
    status = PushError(L, -1);
  } else if (void* self = SelfAt(L, 1, property->getter->selfCls, property->qualified)) {
    status = Run(L, property->qualified, property->getter.get(), self, 3);
  } else {
    status = PushError(L, -1);
  }
  return status < 0 ? Raise(L, status) : 1;
}

// Instance __newindex(obj, key, value).
int InstanceNewIndex(lua_State* L) {
  const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  int status = -1;
  if (lua_islightuserdata(L, -1)) {
    const auto* property = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!property->setter) {
      t_error = property->qualified + " is read-only";
      status = PushError(L, -1);
    } else if (void* self = SelfAt(L, 1, property->setter->selfCls, property->qualified)) {
      lua_settop(L, 3);
      status = Run(L, property->qualified, property->setter.get(), self, 3, false);
    } else {
      status = PushError(L, -1);
    }
  } else {
    const bool isMethod = !lua_isnil(L, -1);
    lua_pop(L, 1);
    const char* key = lua_tostring(L, 2);
    t_error = record->name + (isMethod ? ": cannot assign to method '" : " has no member '") +
              (key ? key : luaL_typename(L, 2)) + "'";
    status = PushError(L, -1);
  }
  return status < 0 ? Raise(L, status) : 0;
}

// Class table __index(T, key): upvalue 1 the statics table.
int ClassIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_islightuserdata(L, -1)) return 1;
  const auto* property = static_cast<const Property*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  int status;
  if (!property->getter) {
    lua_pushfstring(L, "%s is write-only", property->qualified.c_str());
    status = -1;
  } else {
    status = Run(L, property->qualified, property->getter.get(), nullptr, lua_gettop(L) + 1);
  }
  return status < 0 ? Raise(L, status) : 1;
}

// Class table __newindex(T, key, value): static properties; other keys are stored in the table itself, so
// scripts may extend class tables with helpers of their own.
int ClassNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_rawset(L, 1);
    return 0;
  }
  int status = -1;
  if (!lua_islightuserdata(L, -1)) {
    lua_pop(L, 1);
    const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(2)));
    lua_pushfstring(L, "%s: cannot assign to function '%s'", record->name.c_str(), lua_tostring(L, 2));
  } else {
    const auto* property = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!property->setter) {
      lua_pushfstring(L, "%s is read-only", property->qualified.c_str());
    } else {
      lua_settop(L, 3);
      status = Run(L, property->qualified, property->setter.get(), nullptr, 3, false);
    }
  }
  return status < 0 ? Raise(L, status) : 0;
}

int ClassToString(lua_State* L) {
  const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_pushfstring(L, "class %s", record->name.c_str());
  return 1;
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

ClassRecord* CreateRecord(lua_State* L, ClassInfo* cls, std::string_view fullName, bool isStatic) {
  StateBindings& bindings = BindingsOf(L);
  auto owned = std::make_unique<ClassRecord>();
  ClassRecord* record = owned.get();
  record->cls = cls;
  record->name = std::string(fullName);
  record->isStatic = isStatic;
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
  lua_newtable(L);
  PushMetaFunction(L, "__index", ClassIndex, record, record->staticsRef);
  PushMetaFunction(L, "__newindex", ClassNewIndex, record, record->staticsRef);
  PushMetaFunction(L, "__tostring", ClassToString, record, 0);
  PushMetaFunction(L, "__call", StaticConstructError, record, 0);
  lua_pushliteral(L, "__class");
  lua_pushlightuserdata(L, cls);
  lua_rawset(L, -3);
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
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &g_bindingsKey);
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return **holder;
}

int Dispatch(lua_State* L, const OverloadSet* set, int first) noexcept {
  // The common case: one static function with a short argument list.
  if (!set->method && set->candidates.size() == 1) {
    const Callable* only = set->candidates.front().get();
    const int nargs = lua_gettop(L) - first + 1;
    if (nargs <= only->inCount && only->inCount + 8 <= LUA_MINSTACK)
      return Run(L, set->qualified, only, nullptr, first);
  }
  void* self = nullptr;
  const Callable* callable = nullptr;
  bool failed = false;
  try {
    if (set->method) first += 1;
    const int nargs = lua_gettop(L) >= first ? lua_gettop(L) - first + 1 : 0;
    int need = nargs;
    for (const auto& candidate : set->candidates) need = std::max(need, candidate->inCount);
    // A C function starts with LUA_MINSTACK free slots; only long argument lists need more.
    if (need + 8 > LUA_MINSTACK && !lua_checkstack(L, need + 24)) {
      t_error = set->qualified + ": stack overflow";
      failed = true;
    } else if (set->method && !ToBox(L, first - 1)) {
      // A missing self is reported as such rather than as a mismatch of the arguments it shifted.
      SelfAt(L, first - 1, set->candidates.front()->selfCls, set->qualified);
      failed = true;
    } else if (!(callable = Choose(L, set, first, nargs, t_error))) {
      failed = true;
    } else if (set->method && !(self = SelfAt(L, first - 1, callable->selfCls, set->qualified))) {
      failed = true;
    }
  } catch (const std::exception& e) {
    t_error = set->qualified + ": " + e.what();
    failed = true;
  }
  if (failed) return PushError(L, -1);
  return Run(L, set->qualified, callable, self, first);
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
