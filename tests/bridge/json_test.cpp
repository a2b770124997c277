/*
 * Runs Lua snippets against the native json module and compares what comes back as text. The
 * fixture registers the extension library in a new state for each test, and the runner prepends
 * the require, so a case is just a snippet ending in return. Values and failures come back through
 * the same string, so one table of code and expected text can cover either.
 */
#include <gtest/gtest.h>

#include "bridge/lua_extensions.h"
#include "bridge/lua_state.h"

namespace {

class JsonTest : public ::testing::Test {
 protected:
  void SetUp() override { state_.OpenLibrary("lua_extensions", &luaopen_lua_extensions); }
  // Numbers are cut to int before printing, so a length of 3 reads "3" and not "3.000000"; a
  // fraction would be lost here. A snippet without results gives an empty string.
  std::string Run(const std::string& code) {
    try {
      auto r = state_.DoString("local json = require 'json'\n" + code);
      return r.empty()                                          ? ""
             : r[0].GetKind() == bridge::LuaValue::Kind::Number ? std::to_string(int(r[0].Number()))
                                                                : r[0].String();
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }
  bridge::LuaState state_;
};

// A table's shape decides its encoding: keys 1 to n give an array, a gap such as keys 1 and 3
// gives an object with string keys, and an empty table gives {}. A decoded null is a sentinel, not
// nil, so [1,null,3] keeps length 3.
TEST_F(JsonTest, RoundTrips) {
  struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return json.encode({1, 2, 3})", "[1,2,3]"},
      {"return json.encode({a = 1})", R"({"a":1})"},
      {"return json.encode({})", "{}"},
      {"return json.encode({1.5, true, false, json.null, 'x\"y'})", R"([1.5,true,false,null,"x\"y"])"},
      {"return json.encode({[1] = 'a', [3] = 'c'})", R"({"1":"a","3":"c"})"},
      {"return json.encode('\\0zero')", R"("\u0000zero")"},
      {"local t = json.decode('{\"ips\":[\"1.2.3.4\",\"5.6.7.8\"],\"ttl\":30}') return t.ips[2] .. ' ' .. "
       "t.ttl",
       "5.6.7.8 30"},
      {"return json.decode('[1,null,3]')[2] == json.null and 'null' or 'other'", "null"},
      {"return #json.decode('[1,null,3]')", "3"},
      {"local s = json.encode({name = 'n', list = {1, {deep = true}}}) return json.encode(json.decode(s)) == "
       "s and 'same' or s",
       "same"},
      {"return json.decode('\"\\\\u4e2d\"')", "\xe4\xb8\xad"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.code;
  // Integers beyond 32 bits keep their value.
  EXPECT_EQ(state_.DoString("return require('json').decode('12345678901')")[0].Number(), 12345678901.0);
  EXPECT_EQ(state_.DoString("return require('json').encode(12345678901)")[0].String(), "12345678901");
}

TEST_F(JsonTest, ErrorsAreLuaErrors) {
  struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return json.decode('{bad')", "error: json.decode: [json.exception.parse_error"},
      {"return json.decode('')", "error: json.decode: [json.exception.parse_error"},
      {"return json.decode(42)", "error: json.decode: expected string, got number"},
      {"return json.encode({f = print})", "error: json.encode: cannot encode a value of type function"},
      {"local t = {} t.self = t return json.encode(t)", "error: json.encode: nesting too deep"},
      {"return json.encode(0/0)", "error: json.encode: cannot encode a non-finite number"},
      {"return json.encode({[true] = 1})", "error: json.encode: cannot encode a table key of type boolean"},
  };
  for (const auto& c : cases) {
    // Only a prefix is compared, because the parser's message goes on with details after
    // "parse_error". A message shorter than the prefix still fails the comparison.
    EXPECT_EQ(Run(c.code).substr(0, std::string(c.expected).size()), c.expected) << c.code;
  }
  EXPECT_EQ(Run("local ok = pcall(json.decode, '[') return json.encode({ok})"), "[false]");
}

}  // namespace
