/*
 * Exercises the C++ handles to Lua functions and tables: calling them, converting values in both
 * directions, copying, disposing, and outliving their state. A handle is fetched from a state by
 * global name and works while that state is open; afterwards it reports itself dead, and using it
 * has no effect. Each test creates its own state, so globals never carry over from one test to
 * another.
 */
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
using bridge::LuaTable;

TEST(LuaReference, CallPassesArgumentsAndReturnsResults) {
  LuaState state;
  state.DoString(
      "function join(a, b, c, d) return a .. ':' .. tostring(b) .. ':' .. tostring(c) .. ':' .. #d, 7 end");
  LuaFunction join = state.GetFunction("join");
  ASSERT_TRUE(join.IsAlive());
  const std::vector<std::uint8_t> bytes{1, 0, 2, 0};
  // The byte vector arrives as one Lua string, zeros included, so #d is 4 and the joined text ends
  // in ":4".
  auto results = join.CallResults("x", 3, true, bytes);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].String(), "x:3:true:4");
  EXPECT_EQ(results[1].Number(), 7);
  EXPECT_EQ(join.Invoke<int>("a", 1.5, nullptr, ""), 0);  // first result is a string, not a number
  // nullptr arrives as nil, which tostring prints, and the empty string has length 0.
  EXPECT_EQ(join.Invoke<std::string>("a", 1.5, nullptr, ""), "a:1.5:nil:0");
}

TEST(LuaReference, ByteStringsKeepZeros) {
  LuaState state;
  state.DoString("function echo(s) return s, #s end");
  const std::vector<std::uint8_t> bytes{0, 255, 0, 7};
  auto results = state.GetFunction("echo").CallResults(bytes);
  // The explicit length is needed: built from the literal alone, the string would end at its first
  // zero byte and be empty.
  EXPECT_EQ(results[0].String(), std::string("\0\xff\0\x07", 4));
  EXPECT_EQ(results[1].Number(), 4);
}

TEST(LuaReference, LuaErrorCarriesMessageAndTraceback) {
  LuaState state;
  state.DoString("function inner() error('boom') end\nfunction outer() inner() end", "@game/fail.lua");
  try {
    state.GetFunction("outer").Call();
    FAIL() << "no exception";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "game/fail.lua:1: boom");
    EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.Traceback().find("game/fail.lua:2"), std::string::npos) << e.Traceback();
    EXPECT_NE(std::string(e.what()).find("game/fail.lua:1: boom\nstack traceback:"), std::string::npos);
  }
  // The stack is balanced after a failed call.
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

}  // namespace

namespace {

TEST(LuaReference, ReferencesAfterCloseDoNothing) {
  auto state = std::make_unique<LuaState>();
  state->DoString("calls = 0 function f() calls = calls + 1 return 5 end t = {a = 1}");
  LuaFunction f = state->GetFunction("f");
  LuaTable t = state->GetTable("t");
  // Copied while the state is open, so the copy has to notice the close by itself.
  LuaFunction copy = f;
  EXPECT_EQ(copy.Invoke<int>(), 5);
  EXPECT_EQ(t.Get("a").Number(), 1);
  state->Close();
  EXPECT_FALSE(f.IsAlive());
  EXPECT_FALSE(copy.IsAlive());
  EXPECT_FALSE(t.IsAlive());
  EXPECT_NO_THROW(f.Call(1, 2));
  // A dead function yields a default value: 0 here, where the live one returned 5.
  EXPECT_EQ(f.Invoke<int>(), 0);
  EXPECT_TRUE(t.Get("a").IsNil());
  t.Set("b", 2);
  // Until now the state was closed but its object still existed. From here the object is gone too,
  // so the handles must know this without reading through it.
  state.reset();
  // Destroying references of a destroyed state must not touch it.
  f.Dispose();
  LuaFunction moved = std::move(copy);
  EXPECT_FALSE(moved.IsAlive());
}

TEST(LuaReference, CopiesAreOwnedSeparately) {
  LuaState state;
  state.DoString("function f() return 1 end");
  LuaFunction a = state.GetFunction("f");
  LuaFunction b = a;
  a.Dispose();
  EXPECT_FALSE(a.IsAlive());
  EXPECT_TRUE(b.IsAlive());
  EXPECT_EQ(b.Invoke<int>(), 1);
  LuaFunction c;
  c = b;
  // Equality is about the Lua function referred to, not the handle: b and c are separate handles
  // to the same f, while the disposed a no longer equals them.
  EXPECT_TRUE(c == b);
  EXPECT_FALSE(c == a);
}

TEST(LuaReference, TableReadsAndWrites) {
  LuaState state;
  state.DoString("t = {10, 20, name = 'n'}");
  LuaTable t = state.GetTable("t");
  // Only the sequence counts: 10 and 20 give 2, and the name field is left out. Setting index 3
  // below extends the sequence, so #t becomes 3.
  EXPECT_EQ(t.Length(), 2u);
  EXPECT_EQ(t.Get(2).Number(), 20);
  EXPECT_EQ(t.Get("name").String(), "n");
  t.Set(3, "x");
  t.Set("flag", true);
  auto r = state.DoString("return t[3], t.flag, #t");
  EXPECT_EQ(r[0].String(), "x");
  EXPECT_TRUE(r[1].Truthy());
  EXPECT_EQ(r[2].Number(), 3);
  // A path that breaks off at its first step gives a dead handle instead of an error.
  EXPECT_FALSE(state.GetTable("missing.deeper").IsAlive());
  EXPECT_EQ(state.GetGlobal("t.name").String(), "n");
}

TEST(LuaReference, FunctionsAndTablesPassBackToLua) {
  LuaState state;
  state.DoString("function apply(g, t) return g(t.v) end function double(x) return x * 2 end tab = {v = 21}");
  LuaFunction apply = state.GetFunction("apply");
  EXPECT_EQ(apply.Invoke<int>(state.GetFunction("double"), state.GetTable("tab")), 42);
}

}  // namespace

namespace {

TEST(LuaReference, ListsAndMapsBecomeTables) {
  LuaState state;
  state.DoString("function describe(list, map, nested) return #list .. list[2] .. map.k .. nested[2][1] end");
  const std::vector<std::string> list{"a", "b"};
  const std::map<std::string, int> map{{"k", 7}};
  const std::vector<std::vector<int>> nested{{1}, {2, 3}};
  // C++ element 0 becomes Lua index 1. So #list is 2, list[2] is "b", map.k is 7 and nested[2][1]
  // is 2, which join to "2b72".
  EXPECT_EQ(state.GetFunction("describe").Invoke<std::string>(list, map, nested), "2b72");
}

}  // namespace

namespace {

// Closing (or destroying) the state from C++ code that a script called must not free it under the
// running script: the close waits until the outermost call into Lua has returned.
TEST(LuaReference, CloseDuringACallWaitsForTheCallToReturn) {
  for (bool destroy : {false, true}) {
    auto state = std::make_unique<LuaState>();
    LuaState* raw = state.get();
    LuaFunction closer;
    {
      // A plain C function standing for bound code that shuts the host down.
      static std::unique_ptr<LuaState>* owner = nullptr;
      static bool destroyIt = false;
      owner = &state;
      destroyIt = destroy;
      lua_register(raw->L(), "shutdown", [](lua_State*) -> int {
        if (destroyIt) {
          owner->reset();
        } else {
          (*owner)->Close();
        }
        return 0;
      });
    }
    // The loop after shutdown() allocates a table and a thousand strings, so the script really
    // goes on using the state after the close was requested.
    raw->DoString(
        "function run(f) shutdown() local t = {} for i = 1, 1000 do t[i] = tostring(i) end return #t end");
    LuaFunction run = raw->GetFunction("run");
    EXPECT_NO_THROW(run.Call());
    EXPECT_FALSE(run.IsAlive()) << destroy;
    // After a destroy the unique_ptr is empty, so the state itself can be questioned only in the
    // close round.
    if (!destroy) {
      EXPECT_FALSE(state->IsAlive());
      EXPECT_EQ(state->L(), nullptr);
    }
  }
}

}  // namespace
