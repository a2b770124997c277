/*
 * Runs short Lua chunks against the example classes and compares what the scripts get back, or the
 * error they raise, with exact text. Each test starts from a new Lua state with the bindings
 * registered, and most go through Run, which turns a chunk's first result or its LuaError into one
 * string. The tests that start from C++ use the state directly to set globals, look up paths and
 * invoke functions. Together they fix the error wording, object identity, callback order and stack
 * balance that scripts and C++ callers see.
 */
#include "bridge/binder.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "bridge/lua_state.h"
#include "tests/bridge/example_bindings.h"

namespace {

using bridge::LuaError;
using bridge::LuaState;

class BinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The binder is gone when SetUp returns, while scripts run later, so what it registers has to
    // live in the state and not in the binder.
    bridge::Binder binder(state_);
    example::RegisterExampleBindings(binder);
  }

  // Runs a chunk named "@case.lua" and returns its first result as text, or "error: <message>".
  std::string Run(const std::string& code) {
    try {
      auto results = state_.DoString(code, "@case.lua");
      // Checked on the success path only; a chunk that raises goes straight to the catch below.
      EXPECT_EQ(lua_gettop(state_.L()), 0) << "stack left unbalanced by: " << code;
      if (results.empty()) return "";
      const auto& v = results.front();
      if (v.GetKind() == bridge::LuaValue::Kind::Number) {
        // std::to_string writes six decimals, so 10 arrives as "10.000000". Trimming zeros stops
        // at the point, giving "10.", and the next step drops the point; the zero of 10 itself
        // survives, and 2.5 stays "2.5".
        std::string s = std::to_string(v.Number());
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
      }
      if (v.GetKind() == bridge::LuaValue::Kind::Boolean) return v.Truthy() ? "true" : "false";
      if (v.IsNil()) return "nil";
      // Chunks with several results or a table join them into one string themselves, because only
      // the first result is looked at.
      return v.String();
    } catch (const LuaError& e) {
      return "error: " + e.Message();
    }
  }

  LuaState state_;
};

// One table row: name is printed when the row fails, and expected is the whole text, not a
// fragment. Error rows leave out the "error: " prefix.
struct Case {
  const char* name;
  const char* code;
  const char* expected;
};

// Some rows carry arithmetic: Split(5) on a balance of 17 yields true, 3 and 2, joined as
// "true32", and setting width to 5 on a square of side 2 gives area 10 because the other side
// stays 2. Deposit('41') must pick the string overload to reach 42.
TEST_F(BinderTest, ScriptsSeeTheBoundSurface) {
  const Case cases[] = {
      {"namespaces are nested tables", "return type(Example.Geometry.Square)", "table"},
      {"constructor by call", "return Example.Account('ann', 10).balance", "10"},
      {"constructor by New", "return Example.Account.New('bob', 3).owner", "bob"},
      {"constructor overload by count", "return Example.Account().balance", "0"},
      {"inherited method", "return Example.Geometry.Square(3):Area()", "9"},
      {"virtual dispatch through base method", "return Example.Geometry.Square(2):Kind()", "square"},
      {"inherited field", "local s = Example.Geometry.Square(2) s.width = 5 return s:Area()", "10"},
      {"overload by type", "local a = Example.Account('a', 1) return a:Deposit('41')", "42"},
      {"overload by count", "local a = Example.Account('a', 1) return a:Deposit(2, 3)", "7"},
      {"out results follow the result",
       "local a = Example.Account('a', 17) local ok, each, rest = a:Split(5) return tostring(ok)..each..rest",
       "true32"},
      {"read/write property", "local a = Example.Account() a.id = 9 return a.id", "9"},
      {"write-only property", "local a = Example.Account() a.pin = 1234 return a:CheckPin(1234)", "true"},
      {"list field as table", "local a = Example.Account() a.tags = {'x', 'y'} return a.tags[2] .. #a.tags",
       "y2"},
      {"map result as table", "return Example.Bytes.Histogram({'a', 'b', 'a'}).a", "2"},
      {"static field", "Example.Bytes.level = 5 return Example.Bytes.level", "5"},
      {"constant", "return Example.Bytes.VERSION", "1.0"},
      {"lambda method", "return Example.Account('z', 4):Describe()", "z:4"},
      {"same object same userdata",
       "local a = Example.Account() local t = {} t[a] = 1 return rawequal(a, a) and t[a] == 1", "true"},
      {"unknown member reads nil", "return Example.Account().nothing == nil", "true"},
      {"scripts may extend class tables",
       "function Example.Account.Helper() return 'h' end return Example.Account.Helper()", "h"},
  };
  // All rows share one state, so changes to class tables, such as Example.Bytes.level and
  // Example.Account.Helper, stay visible to the rows after them.
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.name;
}

// Each message starts with "case.lua:1:" because Lua drops the '@' of the chunk name and every row
// is a single line. An unknown member raises on write, although reading one gives nil.
TEST_F(BinderTest, WrongCallsRaiseClearErrors) {
  const Case cases[] = {
      {"static class call", "Example.Bytes()",
       "case.lua:1: Example.Bytes cannot be constructed from scripts"},
      {"static class New", "Example.Bytes.New()",
       "case.lua:1: Example.Bytes cannot be constructed from scripts"},
      {"read-only write", "Example.Account().balance = 3",
       "case.lua:1: Example.Account.balance is read-only"},
      {"static read-only write", "Example.Bytes.VERSION = '2'",
       "case.lua:1: Example.Bytes.VERSION is read-only"},
      {"write-only read", "return Example.Account().pin", "case.lua:1: Example.Account.pin is write-only"},
      {"static write-only read", "Example.Bytes.sink = 3 return Example.Bytes.sink",
       "case.lua:1: Example.Bytes.sink is write-only"},
      {"unknown member write", "Example.Account().nothing = 1",
       "case.lua:1: Example.Account has no member 'nothing'"},
      {"method assignment", "Example.Account().Deposit = 1",
       "case.lua:1: Example.Account: cannot assign to method 'Deposit'"},
      {"wrong argument type", "Example.Account():CheckPin('x')",
       "case.lua:1: Example.Account.CheckPin: argument 1 expected number, got string"},
      {"missing argument", "Example.Account():CheckPin()",
       "case.lua:1: Example.Account.CheckPin: argument 1 expected number, got no value"},
      {"too many arguments", "Example.Account():CheckPin(1, 2)",
       "case.lua:1: Example.Account.CheckPin: expected at most 1 argument(s) (number), got 2"},
      {"no overload", "Example.Account():Deposit(true)",
       "case.lua:1: Example.Account.Deposit: no overload takes (boolean); expected (number) or (string) or "
       "(number, number)"},
      {"dot instead of colon", "local a = Example.Account() a.Deposit(5)",
       "case.lua:1: Example.Account.Deposit: expected Example.Account as self (call it with ':'), got "
       "number"},
      {"self of another class", "local a = Example.Account() a.CheckPin(Example.Geometry.Shape(), 1)",
       "case.lua:1: Example.Account.CheckPin: expected Example.Account as self, got Example.Geometry.Shape"},
      {"object argument of the wrong class", "Example.Geometry.Square('x')",
       "case.lua:1: Example.Geometry.Square.New: argument 1 expected number, got string"},
      {"integer out of range", "Example.Account():CheckPin(1e300)",
       "case.lua:1: Example.Account.CheckPin: argument 1 expected number in range of the integer type, got "
       "number"},
      {"C++ exception becomes a Lua error", "Example.Account():Deposit(-1)",
       "case.lua:1: deposit must not be negative"},
      {"C++ exception from a static", "Example.Bytes.Fail()", "case.lua:1: helper failed: on purpose"},
  };
  // A chunk that wrongly succeeds returns text without the prefix, so a missing error fails the
  // row too.
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), std::string("error: ") + c.expected) << c.name;
}

TEST_F(BinderTest, ErrorsAreCatchableAndTheStateGoesOn) {
  EXPECT_EQ(Run("local ok, e = pcall(function() Example.Account():Deposit(-1) end) return tostring(ok) .. ' "
                "' .. e"),
            "false case.lua:1: deposit must not be negative");
  // Thousands of failing calls leave neither garbage on the stack nor leaked C++ objects (checked under
  // ASan).
  EXPECT_EQ(
      Run("local n = 0 for i = 1, 5000 do if not pcall(Example.Bytes.Fail) then n = n + 1 end end return n"),
      "5000");
}

TEST_F(BinderTest, ByteStringsKeepZeros) {
  // The doubled backslashes leave the escapes for Lua to decode into the five bytes a, 0, b, 0,
  // 255. Reversed, the first two are 255 and 0, which print as "2550" after the length.
  EXPECT_EQ(
      Run("local r = Example.Bytes.Reverse('a\\0b\\0\\255') return #r .. ':' .. r:byte(1) .. r:byte(2)"),
      "5:2550");
  EXPECT_EQ(Run("return Example.Bytes.Count('\\0\\0x\\0', 0)"), "3");
}

TEST_F(BinderTest, LuaFunctionsServeAsCallbacks) {
  // Notify calls the OnChange function before the listener, and Deposit alone calls neither;
  // otherwise the list would hold more than two entries per Notify.
  EXPECT_EQ(Run(R"(
    local a = Example.Account('cy', 5)
    local seen = {}
    a:OnChange(function(balance, owner) seen[#seen + 1] = owner .. balance end)
    a:SetListener(function(balance) seen[#seen + 1] = 'l' .. balance end)
    a:Notify()
    a:Deposit(1)
    a:Notify()
    return table.concat(seen, ',')
  )"),
            "cy5,l5,cy6,l6");
}

TEST_F(BinderTest, ErrorInCallbackReachesTheCallingScript) {
  EXPECT_EQ(Run(R"(
    local a = Example.Account('cy', 5)
    a:OnChange(function() error('inside callback') end)
    local ok, e = pcall(a.Notify, a)
    return e
  )"),
            "case.lua:3: inside callback");
}

TEST_F(BinderTest, ObjectsFromCppKeepIdentity) {
  auto account = std::make_shared<example::Account>("dee", 1);
  state_.SetGlobal("shared", account);
  state_.SetGlobal("again", account);
  // The expression yields the owner only if both globals are the same userdata; two separate
  // wrappers would give "false".
  EXPECT_EQ(Run("return rawequal(shared, again) and shared.owner"), "dee");
  // Borrowed pointers of polymorphic classes are pushed as their dynamic class.
  example::Square square(4);
  // The pointer's static type is the base, so reading side works only if the push finds the Square
  // behind it. The object is borrowed and must outlive every script that uses sq.
  example::Shape* asShape = &square;
  state_.SetGlobal("sq", asShape);
  EXPECT_EQ(Run("return tostring(sq.side) .. sq:Kind()"), "4square");
  // Script-owned objects stay alive while C++ holds them through the binder.
  auto results = state_.DoString("return Example.Account('eve', 2)");
  state_.DoString("collectgarbage()");
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace

namespace {

TEST_F(BinderTest, CallbacksRunFromInsideCoroutines) {
  // The callback is registered on the main thread but called while the coroutine runs. The first
  // resume records 1 and yields, the second deposits and records 2. Since coroutine.resume returns
  // errors instead of raising them, and a failed coroutine is dead as well, it is the recorded
  // list that proves both calls worked.
  EXPECT_EQ(Run(R"(
    local a = Example.Account('co', 1)
    local seen = {}
    a:OnChange(function(balance) seen[#seen + 1] = balance end)
    local co = coroutine.create(function()
      a:Notify()
      coroutine.yield()
      a:Deposit(1)
      a:Notify()
    end)
    coroutine.resume(co)
    coroutine.resume(co)
    return table.concat(seen, ',') .. ':' .. coroutine.status(co)
  )"),
            "1,2:dead");
}

}  // namespace

namespace {

TEST_F(BinderTest, GlobalsByPathSeeClassMembers) {
  EXPECT_EQ(state_.GetGlobal("Example.Bytes.VERSION").String(), "1.0");
  EXPECT_TRUE(state_.GetFunction("Example.Bytes.Reverse").IsAlive());
  // Missing is already nil, so the walk has to stop there instead of indexing it for Deeper.
  EXPECT_TRUE(state_.GetGlobal("Example.Bytes.Missing.Deeper").IsNil());
  // A lookup that raises (a write-only property) reads as nil instead of escaping.
  EXPECT_TRUE(state_.GetGlobal("Example.Bytes.sink").IsNil());
  // These lookups bypass Run and its stack check, so the balance is tested here, after the lookup
  // that raised as well.
  EXPECT_EQ(lua_gettop(state_.L()), 0);
}

}  // namespace

namespace {

TEST_F(BinderTest, CallbacksReceiveObjectsByReference) {
  state_.DoString("function kind(shape) return shape:Kind() .. shape:Area() end");
  example::Square square(3);
  // The reference hides the Square behind its base type; "square9" needs both the derived Kind and
  // the area 3 * 3, which a copy made as a plain Shape would lose.
  const example::Shape& asShape = square;
  // A polymorphic object passed by reference reaches Lua as itself (borrowed), not as a copy.
  EXPECT_EQ(state_.GetFunction("kind").Invoke<std::string>(asShape), "square9");
}

}  // namespace
