#include "bridge/lua_function.h"

#include "bridge/lua_value.h"
#include "bridge/state_core.h"
#include "bridge/value_convert.h"

namespace bridge {

namespace {
// Kept out of line, so a call without arguments or results carries none of their weight.
[[gnu::noinline]] void PushArgs(lua_State* L, std::span<const LuaArg> args, int base) {
  try {
    for (const LuaArg& arg : args) arg.Push(L);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
}

[[gnu::noinline]] void CollectResults(lua_State* L, int first, std::vector<LuaValue>& results) {
  const int top = lua_gettop(L);
  if (top < first) return;
  results.reserve(results.size() + static_cast<size_t>(top - first + 1));
  for (int i = first; i <= top; ++i) results.push_back(detail::ToLuaValue(L, i));
}
}  // namespace

void LuaFunction::CallWith(std::span<const LuaArg> args, int nresults, std::vector<LuaValue>* results) const {
  // Every component, timer and callback comes through here, often thousands of times a frame: nothing on
  // this path allocates, looks the state up or counts shared owners. Nothing of *this is used after the
  // call either, since the call may release this very reference.
  detail::StateCore* core = LiveCore();
  if (!core) return;
  lua_State* L = core->L;
  detail::RunningScope scope(core);
  const int base = lua_gettop(L);
  // Handler below the function, so the pcall needs no insert and settop(base) removes both.
  detail::PushTracebackHandler(L, core);
  lua_rawgeti(L, LUA_REGISTRYINDEX, Ref());
  if (!args.empty()) PushArgs(L, args, base);
  if (lua_pcall(L, static_cast<int>(args.size()), nresults < 0 ? LUA_MULTRET : nresults, base + 1) != 0)
      [[unlikely]] {
    detail::ThrowCallError(L, base);
  }
  if (results) CollectResults(L, base + 2, *results);
  lua_settop(L, base);
}

}  // namespace bridge
