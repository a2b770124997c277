/*
 * Carries out the stack conversions that need no template parameter. Bound objects are unpacked
 * from their box to a pointer of the wanted class, and a failed read leaves as a C++ exception
 * whose text describes what was found. Both that description and the unpacking ask Resolve whether
 * the object still exists.
 */
#include "bridge/stack.h"

#include "bridge/value_convert.h"

namespace bridge::detail {

std::string TypeNameAt(lua_State* L, int index) {
  if (Box* box = ToBox(L, index)) {
    std::string name = box->cls->name;
    if (!Resolve(*box)) name += " (destroyed)";
    return name;
  }
  if (lua_type(L, index) == LUA_TNONE) return "no value";
  return luaL_typename(L, index);
}

void ThrowArg(lua_State* L, int index, std::string expected) {
  throw ArgError{index, std::move(expected), TypeNameAt(L, index)};
}

void PushLuaValue(lua_State* L, const LuaValue& value) {
  switch (value.GetKind()) {
    case LuaValue::Kind::Nil:
      lua_pushnil(L);
      break;
    case LuaValue::Kind::Boolean:
      lua_pushboolean(L, value.Truthy());
      break;
    case LuaValue::Kind::Number:
      lua_pushnumber(L, value.Number());
      break;
    case LuaValue::Kind::String:
      lua_pushlstring(L, value.String().data(), value.String().size());
      break;
    // Kinds without a case of their own are held by reference, so the referenced value itself is
    // pushed.
    default:
      value.Reference().Push(L);
      break;
  }
}

void* ObjectAt(lua_State* L, int index, ClassInfo* cls, bool allowNil) {
  if (allowNil && lua_isnoneornil(L, index)) return nullptr;
  Box* box = ToBox(L, index);
  if (!box) ThrowArg(L, index, cls->name.empty() ? std::string(cls->type.name()) : cls->name);
  // Engine objects resolve straight to the wanted class: every engine class is reached from the object
  // base alone, so no walk through the bases is needed once the class relation is known.
  if (box->kind == Box::Kind::Engine && !box->finalized && cls->fromObjectId && DerivesFrom(box->cls, cls)) {
    void* object = cls->fromObjectId(box->id);
    if (!object) throw DestroyedError{};
    return object;
  }
  void* object = Resolve(*box);
  if (!object) throw DestroyedError{};
  // Resolve yields a pointer of the box's own class; reaching a base may change the address, and
  // null means the classes are unrelated.
  void* cast = CastTo(box->cls, object, cls);
  if (!cast) ThrowArg(L, index, cls->name.empty() ? std::string(cls->type.name()) : cls->name);
  return cast;
}

LuaValue Stack<LuaValue>::Get(lua_State* L, int i) {
  return ToLuaValue(L, i);
}

}  // namespace bridge::detail
