/*
 * Checks that compiled Lua chunks are reproducible, still behave like their source, and are
 * rejected when broken. One module full of string-keyed tables, kTables, feeds the tests of
 * reproducibility, behavior and malformed dumps. Its bytecode is compared between fresh compiler
 * states, run through RunProbe to read the tables back, and damaged in several ways before it goes
 * to CanonicalizeBytecode.
 */
#include "tools/pack/scripts/chunk_compiler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/tools/pack/lua_runner.h"
#include "tools/pack/scripts/bytecode_canonical.h"

namespace corvane::pack {
namespace {

// Table constructors with string keys are where raw dumps differ between states.
const char* kTables = R"(
local M = {}
M.config = {alpha = 1, beta = "two", gamma = 3.5, delta = true, epsilon = false,
            nested = {zeta = 1, eta = 2, theta = 3, iota = 4, kappa = 5, lambda = 6},
            [1] = "one", [2] = "two", [10] = "ten", [-1] = "minus", [2.5] = "half"}
M.wide = {a1=1,a2=2,a3=3,a4=4,a5=5,a6=6,a7=7,a8=8,a9=9,b1=10,b2=11,b3=12,b4=13,b5=14,b6=15,b7=16}
function M.sum()
  local total = 0
  for _, v in pairs(M.wide) do total = total + v end
  return total
end
return M
)";

// Twelve states rather than two, since a single pair could agree by luck even if the key order
// depended on the seed. The first result is the reference for the rest.
TEST(ChunkCompilerTest, EveryCompilerStateGivesTheSameBytecode) {
  std::string first;
  for (int i = 0; i < 12; ++i) {
    ChunkCompiler compiler;  // a new state each time: a new string hash seed
    CompiledChunk chunk = compiler.Compile(kTables, "data/config.lua", ChunkForm::kBytecode);
    ASSERT_TRUE(chunk.ok) << chunk.error;
    if (i == 0) first = chunk.bytes;
    EXPECT_EQ(chunk.bytes, first) << "compile " << i;
  }
}

TEST(ChunkCompilerTest, CanonicalBytecodeKeepsEveryTableEntry) {
  for (ChunkForm form : {ChunkForm::kBytecode, ChunkForm::kStrippedBytecode}) {
    ChunkCompiler compiler;
    CompiledChunk chunk = compiler.Compile(kTables, "data/config.lua", form);
    ASSERT_TRUE(chunk.ok) << chunk.error;
    // The probe reads keys of each kind and counts the nested entries. Booleans go through
    // tostring because table.concat takes just strings and numbers. M.sum() adds 1 to 16, so the
    // last value is 16 * 17 / 2 = 136.
    testing::ChunkRun run = testing::RunProbe(chunk.bytes, "=config", R"(
      local M = ...
      local c = M.config
      local n = 0
      for _ in pairs(c.nested) do n = n + 1 end
      return table.concat({c.alpha, c.beta, c.gamma, tostring(c.delta), tostring(c.epsilon), n,
                           c.nested.kappa, c[1], c[2], c[10], c[-1], c[2.5], M.sum()}, ",")
    )");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.result, "1,two,3.5,true,false,6,5,one,two,ten,minus,half,136");
  }
}

TEST(ChunkCompilerTest, SyntaxErrorNamesTheScriptAndLine) {
  ChunkCompiler compiler;
  CompiledChunk chunk =
      compiler.Compile("local a = 1\nlocal b = = 2\n", "ui/login.lua", ChunkForm::kBytecode);
  EXPECT_FALSE(chunk.ok);
  EXPECT_EQ(chunk.error.rfind("ui/login.lua:2:", 0), 0u) << chunk.error;
  // The same state compiles the next file normally.
  EXPECT_TRUE(compiler.Compile("return 1", "ok.lua", ChunkForm::kBytecode).ok);
}

TEST(ChunkCompilerTest, SourceFormKeepsTheTextButStillChecksIt) {
  ChunkCompiler compiler;
  const std::string text = "-- comment\nreturn { x = 1 }\n";
  CompiledChunk chunk = compiler.Compile(text, "a.lua", ChunkForm::kSource);
  ASSERT_TRUE(chunk.ok);
  // The comment and layout survive in this form, yet the unclosed table below still fails, so the
  // text is parsed even when it is returned unchanged.
  EXPECT_EQ(chunk.bytes, text);
  EXPECT_FALSE(compiler.Compile("return {", "a.lua", ChunkForm::kSource).ok);
}

TEST(BytecodeCanonicalTest, MalformedDumpsAreRefused) {
  ChunkCompiler compiler;
  CompiledChunk chunk = compiler.Compile(kTables, "data/config.lua", ChunkForm::kBytecode);
  ASSERT_TRUE(chunk.ok);
  // The last case swaps just the four leading bytes, so the rest of the dump stays well formed.
  const std::string cases[] = {
      "",                                             // empty
      "return 1",                                     // source text
      chunk.bytes.substr(0, chunk.bytes.size() / 2),  // cut in the middle of a prototype
      chunk.bytes + "extra",                          // bytes after the end marker
      "\x1bLJ\x01" + chunk.bytes.substr(4),           // another dump version
  };
  for (const std::string& bytes : cases) {
    std::string copy = bytes;
    EXPECT_THROW(CanonicalizeBytecode(copy), std::runtime_error) << bytes.size();
  }
}

}  // namespace
}  // namespace corvane::pack
