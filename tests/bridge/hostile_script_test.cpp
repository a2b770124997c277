// What a careless or hostile script can do at the boundary: run finalizers by hand, recurse through
// native code, pass numbers no integer can hold, raise values that are not text; none of it may reach
// undefined behaviour (these tests also run under ASan, UBSan with the float-cast check, and TSan).
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "bridge/binder.h"
#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "bridge/object_box.h"
#include "tests/bridge/example_bindings.h"

namespace {

using bridge::LuaError;
using bridge::LuaState;

class HostileScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge::Binder binder(state_);
    example::RegisterExampleBindings(binder);
  }

  // The first result as text, or "error: <message>".
  std::string Run(const std::string& code) {
    try {
      auto results = state_.DoString(code, "@case.lua");
      EXPECT_EQ(lua_gettop(state_.L()), 0) << "stack left unbalanced by: " << code;
      if (results.empty() || results.front().IsNil()) return "nil";
      const auto& v = results.front();
      if (v.GetKind() == bridge::LuaValue::Kind::Boolean) return v.Truthy() ? "true" : "false";
      if (v.GetKind() == bridge::LuaValue::Kind::Number) return std::to_string(v.Number());
      return v.String();
    } catch (const LuaError& e) {
      return "error: " + e.Message();
    }
  }

  LuaState state_;
};

TEST_F(HostileScriptTest, MetatablesAreProtectedAndAFinalizedObjectReadsAsDestroyed) {
  EXPECT_EQ(Run("local a = Example.Account('x', 1) return tostring(getmetatable(a))"), "Example.Account");
  EXPECT_EQ(Run("return type(getmetatable(Example.Account('x', 1)).__gc)"), "nil");
  EXPECT_EQ(Run("return tostring(getmetatable(Example.Account))"), "class Example.Account");
  EXPECT_EQ(Run("local ok, e = pcall(setmetatable, Example.Account, {}) return e"),
            "cannot change a protected metatable");
  // The debug library still reaches the finalizer; running it leaves a destroyed object, not a dangling
  // one, and the same object pushed again from C++ gets a fresh box.
  EXPECT_EQ(Run("a = Example.Account('kept', 5) debug.getmetatable(a).__gc(a) "
                "local ok, e = pcall(a.Deposit, a, 1) return e"),
            "Example.Account.Deposit: object was destroyed");
  EXPECT_EQ(Run("return a.owner"), "error: case.lua:1: Example.Account.owner: object was destroyed");
  EXPECT_EQ(Run("return tostring(a):match('%(destroyed%)$') ~= nil and a ~= a"), "false");
  EXPECT_EQ(Run("return tostring(a):match('%(destroyed%)$') ~= nil"), "true");
  // Engine-free shared objects handed out again after a manual finalization are new, live boxes.
  auto account = std::make_shared<example::Account>("cpp", 2);
  state_.SetGlobal("shared", account);
  EXPECT_EQ(Run("debug.getmetatable(shared).__gc(shared) return pcall(function() return shared.owner end)"),
            "false");
  state_.SetGlobal("shared", account);
  EXPECT_EQ(Run("return shared.owner"), "cpp");
}

TEST_F(HostileScriptTest, TheBindersRecordsRefuseToBeFinalizedWhileTheStateIsOpen) {
  EXPECT_EQ(Run(R"(
    local found, message
    for _, v in pairs(debug.getregistry()) do
      local mt = type(v) == "userdata" and debug.getmetatable(v)
      if mt and mt.__metatable == "bindings" then
        local ok, e = pcall(mt.__gc, v)
        local again = pcall(mt.__gc, v)
        found, message = not ok and not again, e
      end
    end
    return tostring(found) .. ": " .. tostring(message))"),
            "true: the binder's records cannot be finalized while the state is open");
  EXPECT_EQ(Run("return Example.Account('still', 3):Describe()"), "still:3") << "the bindings still work";
}

TEST_F(HostileScriptTest, NativeRecursionStopsWithACStackOverflowError) {
  EXPECT_EQ(Run(R"(
    local a = Example.Account('loop', 1)
    depth = 0
    a:OnChange(function() depth = depth + 1 a:Notify() end)
    local ok, e = pcall(a.Notify, a)
    return tostring(ok) .. " " .. tostring(e))"),
            "false C stack overflow");
  EXPECT_EQ(Run("return depth >= 150 and depth <= 200"), "true");
  // The state is usable afterwards, at full depth again.
  EXPECT_EQ(Run("local a = Example.Account('after', 2) local n = 0 "
                "a:OnChange(function() n = n + 1 if n < 150 then a:Notify() end end) a:Notify() return n"),
            "150.000000");
}

TEST_F(HostileScriptTest, NumbersOutOfAnIntegersRangeAreRefused) {
  const char* range = "expected number in range of the integer type, got number";
  struct Case {
    const char* code;
    std::string expected;
  };
  const Case cases[] = {
      {"local r = Example.Bytes.Wide(2^63) return r", std::string("error: case.lua:1: Example.Bytes.Wide: argument 1 ") + range},
      {"local r = Example.Bytes.Wide(-2^63) return r", "-9223372036854775808"},
      {"local r = Example.Bytes.Wide(2^63 - 1024) return r", "9223372036854774784"},
      {"local r = Example.Bytes.Wide(1e300) return r", std::string("error: case.lua:1: Example.Bytes.Wide: argument 1 ") + range},
      {"local r = Example.Bytes.Wide(0/0) return r", std::string("error: case.lua:1: Example.Bytes.Wide: argument 1 ") + range},
      {"local r = Example.Bytes.Wide(-1/0) return r", std::string("error: case.lua:1: Example.Bytes.Wide: argument 1 ") + range},
      {"local r = Example.Bytes.Unsigned(2^32 - 1) return r", "4294967295"},
      {"local r = Example.Bytes.Unsigned(2^32) return r", std::string("error: case.lua:1: Example.Bytes.Unsigned: argument 1 ") + range},
      {"local r = Example.Bytes.Unsigned(-1) return r", std::string("error: case.lua:1: Example.Bytes.Unsigned: argument 1 ") + range},
      {"local r = Example.Bytes.Unsigned(-0.5) return r", "0"},
      {"local r = Example.Bytes.Small(32767.5) return r", "32767"},
      {"local r = Example.Bytes.Small(32768) return r", std::string("error: case.lua:1: Example.Bytes.Small: argument 1 ") + range},
      {"local r = Example.Bytes.Small(-32768) return r", "-32768"},
      {"Example.Bytes.level = 2^31", std::string("error: case.lua:1: Example.Bytes.level: ") + range},
      {"Example.Account():CheckPin(0/0)",
       std::string("error: case.lua:1: Example.Account.CheckPin: argument 1 ") + range},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.code;
  // Results converted for C++ refuse too, instead of handing back some other integer.
  auto results = state_.DoString("return 1e30");
  EXPECT_THROW(results.front().As<int>(), std::out_of_range);
  EXPECT_EQ(state_.DoString("return 2^31 - 1").front().As<int>(), 2147483647);
}

TEST_F(HostileScriptTest, ErrorValuesCrossNativeCallsAsThemselves) {
  EXPECT_EQ(Run(R"(
    local a = Example.Account('e', 1)
    local raised = {code = 42}
    a:OnChange(function() error(raised) end)
    local ok, e = pcall(a.Notify, a)
    return tostring(rawequal(e, raised)) .. " " .. tostring(type(e) == "table" and e.code))"),
            "true 42");
  // Through two native levels, and with a __tostring that fails: still the same value.
  EXPECT_EQ(Run(R"(
    local a = Example.Account('outer', 1)
    local b = Example.Account('inner', 1)
    local raised = setmetatable({code = 7}, {__tostring = function() error("tostring failed") end})
    b:OnChange(function() error(raised) end)
    a:OnChange(function() b:Notify() end)
    local ok, e = pcall(a.Notify, a)
    return tostring(rawequal(e, raised)))"),
            "true");
  // C++ callers get the value's text when it has one, its type otherwise.
  try {
    state_.DoString("error(setmetatable({}, {__tostring = function() return 'described' end}))");
    ADD_FAILURE() << "no error";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "described");
    ASSERT_NE(e.Value(), nullptr);
    EXPECT_TRUE(e.Value()->IsAlive());
  }
  try {
    state_.DoString("error(setmetatable({}, {__tostring = function() error('inner') end}))");
    ADD_FAILURE() << "no error";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "(error object is a table value)");
    EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
  }
}

TEST(RunawayRecursion, ReportsTheStackOverflowAndWhereItHappened) {
  // Recursions whose overflow leaves no room for a C message handler, each twice in one state (the first
  // overflow must not leave the stack without room for the next one's report): the error still says
  // where.
  const char* cases[] = {
      "local function f(n) local a, b, c, d, e, g, h = 1, 2, 3, 4, 5, 6, 7 f(n + 1) return a end\nf(1)",
      "local t = setmetatable({}, {__index = function(t, k) return t[k .. 'x'] end})\nreturn t.a",
  };
  LuaState state;
  for (int round = 0; round < 2; ++round)
  for (const char* code : cases) {
    try {
      state.DoString(code, "@case.lua");
      ADD_FAILURE() << "no error from " << code;
    } catch (const LuaError& e) {
      EXPECT_EQ(e.Message(), "case.lua:1: stack overflow") << code;
      // A traceback when there was room to take one.
      if (!e.Traceback().empty()) {
        EXPECT_NE(e.Traceback().find("case.lua:2: in main chunk"), std::string::npos) << e.Traceback();
      }
    }
    EXPECT_EQ(state.DoString("return 'usable'").front().String(), "usable");
  }
}

// Identity keys hold the full 64-bit value: tagged pointers and large object ids differ only above the
// 53 bits a double holds exactly.
TEST_F(HostileScriptTest, IdentityKeysKeepEveryBit) {
  lua_State* L = state_.L();
  const std::uint64_t pairs[][2] = {
      {0xB400007000001230ull, 0xB400007000001238ull},
      {(1ull << 53) + 1, 1ull << 53},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFEull},
      {8, 16},
  };
  for (const auto& pair : pairs) {
    bridge::detail::PushIdentityKey(L, pair[0]);
    bridge::detail::PushIdentityKey(L, pair[1]);
    bridge::detail::PushIdentityKey(L, pair[0]);
    EXPECT_FALSE(lua_rawequal(L, -3, -2)) << std::hex << pair[0] << " and " << pair[1] << " share a key";
    EXPECT_TRUE(lua_rawequal(L, -3, -1)) << std::hex << pair[0] << " has two keys";
    lua_settop(L, 0);
  }
}

}  // namespace
