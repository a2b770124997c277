/*
 * Checks how a Lua state finds, names and runs scripts supplied by a loader that serves them from
 * memory. A test fills the loader's file map, starts a script through DoFile, require, dofile or
 * loadfile, and then looks at globals, error text or the log of requested names. The loader must
 * be set before the first script is requested.
 */
#include <gtest/gtest.h>

#include "bridge/lua_state.h"
#include "tests/bridge/map_loader.h"

namespace {

using bridge::LuaError;
using bridge::LuaState;
using bridge_test::MapLoader;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { state_.SetLoader(&loader_); }
  // Declared before the state so that it is destroyed after it: the state works with a pointer to
  // this loader.
  MapLoader loader_;
  LuaState state_;
};

TEST_F(LoaderTest, RequireAsksTheLoaderWithSlashes) {
  loader_.files["game/util.lua"] = "local M = {} function M.twice(x) return x * 2 end return M";
  loader_.files["Main.lua"] = "local util = require 'game.util' result = util.twice(21)";
  state_.DoFile("Main.lua");
  EXPECT_EQ(state_.GetGlobal("result").Number(), 42);
  // The dot in the module name has become a slash, but no extension was added: MapLoader logs the
  // name as asked and appends ".lua" only for its own lookup.
  EXPECT_EQ(loader_.asked, (std::vector<std::string>{"Main.lua", "game/util"}));
  // A module is read once; later requires reuse package.loaded.
  state_.DoString("require 'game.util'");
  EXPECT_EQ(loader_.asked.size(), 2u);
}

TEST_F(LoaderTest, ChunksAreNamedByTheirLogicalFileName) {
  loader_.files["game/util.lua"] = "local M = {}\nfunction M.fail()\n  error('util broke')\nend\nreturn M";
  loader_.files["Main.lua"] = "local util = require 'game.util'\nutil.fail()\n";
  try {
    state_.DoFile("Main.lua");
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "game/util.lua:3: util broke");
    EXPECT_NE(e.Traceback().find("game/util.lua:3"), std::string::npos) << e.Traceback();
    EXPECT_NE(e.Traceback().find("Main.lua:2"), std::string::npos) << e.Traceback();
  }
}

TEST_F(LoaderTest, MissingAndBrokenScripts) {
  loader_.files["Main.lua"] = "require 'missing.module'";
  loader_.files["broken.lua"] = "local x = = 1";
  loader_.files["usesbroken.lua"] = "require 'broken'";
  struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"nothere.lua", "load failed for 'nothere.lua': not found"},
      {"Main.lua", "no script 'missing/module' from the script loader"},
      {"broken.lua", "broken.lua:1: unexpected symbol near '='"},
      {"usesbroken.lua", "error loading module 'broken' from file 'broken.lua':"},
  };
  for (const auto& c : cases) {
    try {
      state_.DoFile(c.file);
      ADD_FAILURE() << c.file << " ran";
    } catch (const LuaError& e) {
      // The expected text may stand anywhere in the message, since a failing require wraps the
      // reason in wording of its own.
      EXPECT_NE(e.Message().find(c.expected), std::string::npos) << c.file << ": " << e.Message();
    }
  }
}

TEST_F(LoaderTest, DofileAndLoadfileGoThroughTheLoader) {
  loader_.files["a.lua"] = "return 1 + 1";
  // loadfile reports a missing file by returning nil and a message instead of raising, so the
  // chunk runs on and all four results arrive.
  auto r =
      state_.DoString("local f, e = loadfile('nope.lua') return dofile('a.lua'), loadfile('a.lua')(), f, e");
  EXPECT_EQ(r[0].Number(), 2);
  EXPECT_EQ(r[1].Number(), 2);
  EXPECT_TRUE(r[2].IsNil());
  EXPECT_NE(r[3].String().find("nope.lua"), std::string::npos);
}

TEST_F(LoaderTest, LoaderExceptionsBecomeLuaErrors) {
  // A C++ exception thrown while require is reading must reach the script as an ordinary Lua error
  // that pcall can catch, with the exception's text kept in the message.
  struct Throwing : bridge::ScriptLoader {
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string&) override {
      throw std::runtime_error("disk on fire");
    }
  } throwing;
  state_.SetLoader(&throwing);
  auto r = state_.DoString("local ok, e = pcall(require, 'x') return e");
  EXPECT_NE(r[0].String().find("reading script 'x' failed: disk on fire"), std::string::npos)
      << r[0].String();
}

TEST_F(LoaderTest, BytecodeLoadsLikeSource) {
  // Packed games ship LuaJIT bytecode; string.dump makes the same kind with line information.
  auto dumped = state_.DoString("return string.dump(loadstring('return 40 + 2'))");
  // Bytecode is binary and may contain zero bytes; std::string carries its length, so the whole
  // dump gets into the file map.
  loader_.files["compiled.lua"] = dumped[0].String();
  state_.DoString("result = dofile('compiled.lua')");
  EXPECT_EQ(state_.GetGlobal("result").Number(), 42);
}

}  // namespace
