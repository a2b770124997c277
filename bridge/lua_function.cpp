#include "bridge/lua_function.h"

#include "bridge/lua_value.h"
#include "bridge/state_core.h"
#include "bridge/value_convert.h"

namespace bridge {

void LuaFunction::CallWith(std::span<const LuaArg> args, int nresults, std::vector<LuaValue>* results) const {
  lua_State* L = State();
  if (!L) return;
  detail::RunningScope scope(L);
  const int base = lua_gettop(L);
  Push(L);
  try {
    for (const LuaArg& arg : args) arg.Push(L);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  detail::ProtectedCall(L, static_cast<int>(args.size()), nresults < 0 ? LUA_MULTRET : nresults);
  const int top = lua_gettop(L);
  if (results) {
    results->reserve(results->size() + static_cast<size_t>(top - base));
    for (int i = base + 1; i <= top; ++i) results->push_back(detail::ToLuaValue(L, i));
  }
  lua_settop(L, base);
}

}  // namespace bridge
