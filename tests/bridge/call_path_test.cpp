#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>

#include "bridge/lua_function.h"
#include "bridge/lua_state.h"
#include "bridge/lua_table.h"

namespace {

using bridge::LuaError;
using bridge::LuaFunction;
using bridge::LuaState;

int LuaBytes(lua_State* L) {
  return lua_gc(L, LUA_GCCOUNT, 0) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

// Thousands of components call through here every frame: a call that succeeds must leave no garbage
// behind (no closure, no string), and a failing one must still carry the traceback afterwards.
TEST(LuaCallPath, CallsAllocateNothingAndKeepTheirTraceback) {
  LuaState state;
  // Compiled traces are collectable objects too; the interpreter alone shows what each call costs.
  state.DoString("jit.off() n = 0 function tick() n = n + 1 end function fail() error('late') end",
                 "@calls.lua");
  LuaFunction tick = state.GetFunction("tick");
  LuaFunction fail = state.GetFunction("fail");
  lua_State* L = state.L();
  tick.Call();
  lua_gc(L, LUA_GCSTOP, 0);
  const int before = LuaBytes(L);
  for (int i = 0; i < 1000; ++i) tick.Call();
  EXPECT_EQ(LuaBytes(L), before);
  lua_gc(L, LUA_GCRESTART, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(state.GetGlobal("n").Number(), 1001);
  try {
    fail.Call();
    FAIL() << "no exception";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "calls.lua:1: late");
    EXPECT_NE(e.Traceback().find("calls.lua:1"), std::string::npos) << e.Traceback();
  }
  EXPECT_EQ(lua_gettop(L), 0);
}

// Bound code run by a script may destroy the state and release the very function being called, so the
// last owner of the state's token goes while Lua still runs. The state must survive until the call has
// returned, then go; nothing may touch it afterwards.
TEST(LuaCallPath, LastOwnerReleasedDuringTheCall) {
  static std::unique_ptr<LuaState> state;
  static std::unique_ptr<LuaFunction> run;
  state = std::make_unique<LuaState>();
  lua_register(state->L(), "shutdown", [](lua_State*) -> int {
    state.reset();
    run.reset();
    return 0;
  });
  state->DoString("function run() shutdown() local t = {} for i = 1, 100 do t[i] = tostring(i) end end");
  run = std::make_unique<LuaFunction>(state->GetFunction("run"));
  LuaFunction* raw = run.get();
  EXPECT_NO_THROW(raw->Call());
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(run, nullptr);
}

// A stored function pushed onto a coroutine of its own state is the function there; onto another
// state it reads as nil.
TEST(LuaCallPath, ReferencesPushOntoCoroutinesOfTheirState) {
  LuaState state;
  LuaState other;
  state.DoString("function answer() return 42 end");
  LuaFunction answer = state.GetFunction("answer");
  lua_State* co = lua_newthread(state.L());
  answer.Push(co);
  ASSERT_EQ(lua_type(co, -1), LUA_TFUNCTION);
  ASSERT_EQ(lua_resume(co, 0), 0);
  EXPECT_EQ(lua_tonumber(co, -1), 42);
  lua_pop(state.L(), 1);
  answer.Push(other.L());
  EXPECT_TRUE(lua_isnil(other.L(), -1));
  lua_pop(other.L(), 1);
}

}  // namespace
