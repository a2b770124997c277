#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "bridge/binder.h"
#include "bridge/binder_state.h"
#include "bridge/lua_error.h"
#include "bridge/object_box.h"
#include "bridge/state_core.h"

// Calls from Lua into bound members: overload choice, self checks, properties, and turning every
// failure into a Lua error raised once no C++ object is alive.

namespace bridge::detail {

namespace {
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
// The error value of a Lua error passing through that was not text (status -3).
thread_local LuaReference t_errorValue;

// Pushes t_error, or the error value for -3 (outside any catch block), and returns `status`.
int PushError(lua_State* L, int status) {
  if (status == -3) {
    t_errorValue.Push(L);
    t_errorValue.Dispose();
    return -2;
  }
  lua_pushlstring(L, t_error.data(), t_error.size());
  return status;
}

// The object at `index` as `cls`; null with t_error set for a bad or destroyed self.
void* SelfAt(lua_State* L, int index, const ClassInfo* cls, const std::string& qualified) {
  Box* box = ToBox(L, index);
  if (box && box->kind == Box::Kind::Engine && !box->finalized && cls->fromObjectId &&
      DerivesFrom(box->cls, cls)) {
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
// already says where), -3 for one whose value is kept in t_errorValue, -1 for the binder's own and C++
// failures.
[[gnu::cold]] int DescribeFailure(lua_State* L, const std::string& qualified, int first,
                                  bool numbered) noexcept {
  try {
    throw;
  } catch (const ArgError& e) {
    const int position = numbered ? e.index - first + 1 : 0;
    t_error = qualified + ": " +
              (position >= 1 ? "argument " + std::to_string(position) + " " : std::string()) + "expected " +
              e.expected + ", got " + e.got;
  } catch (const RangeError& e) {
    t_error = qualified + ": " +
              (numbered && e.argument >= 1 ? "argument " + std::to_string(e.argument) + " " : std::string()) +
              "expected " + kIntegerRange + ", got number";
  } catch (const DestroyedError&) {
    t_error = qualified + ": object was destroyed";
  } catch (const LuaError& e) {
    t_error = e.Message();
    // The script that catches it gets the value that was raised, not its description.
    if (e.Value() && e.Value()->IsAlive() && e.Value()->State() && CoreOf(L) == CoreOf(e.Value()->State())) {
      t_errorValue = *e.Value();
      return -3;
    }
    return -2;
  } catch (const std::exception& e) {
    t_error = e.what();
    if (t_error == "object was destroyed") t_error = qualified + ": " + t_error;
  } catch (...) {
    t_error = qualified + ": unknown C++ exception";
  }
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

}  // namespace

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
  lua_pushfstring(L, "%s cannot be constructed from scripts", record->name.c_str());
  lua_concat(L, 2);
  return lua_error(L);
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

}  // namespace bridge::detail
