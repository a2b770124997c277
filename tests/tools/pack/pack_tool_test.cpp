// corvane-pack scripts, run as the build runs it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>

#include "framework/io/script_digests.h"
#include "tests/tools/pack/lua_runner.h"
#include "tests/tools/pack/pack_fixture.h"
#include "tools/pack/scripts/support_scripts.h"

namespace corvane::pack::testing {
namespace {
namespace fs = std::filesystem;

// The error call must stay on the fifth line of this text: the output-form test expects
// "util.lua:5" from every form that keeps line numbers. The nested tables, booleans and list give
// that test constants to read back after packing.
constexpr const char* kUtil = R"(local M = {}
M.config = {name = "demo", level = 3, flags = {fast = true, slow = false}, list = {1, 2, 3}}
function M.add(a, b) return a + b end
function M.fail()
  error("util failed")
end
return M
)";

// A small game: nested folders, a table-heavy module, and files the packer must ignore.
void WriteGame(const fs::path& root) {
  WriteFile(root / "Main.lua", "local util = require 'game.util'\nreturn { ok = util.add(1, 2) }\n");
  WriteFile(root / "game/util.lua", kUtil);
  WriteFile(root / "ui/login/panel.lua",
            "return { title = 'Login', buttons = { ok = 'OK', cancel = 'Cancel', help = '?' } }\n");
  // The file starts with the three-byte UTF-8 byte-order mark. The escape \xBF ends before the r
  // of return because r is not a hex digit, so the literal needs no split.
  WriteFile(root / "ui/bom.lua", "\xEF\xBB\xBFreturn 'saved with a byte-order mark'\n");
  // Neither this file nor the .bak may add to the output, so a packed game counts four scripts.
  WriteFile(root / "README.txt", "not a script");
  WriteFile(root / "game/util.lua.bak", "not a script either");
}

size_t SupportScriptCount() {
  return SupportScripts().size();
}

TEST(PackScriptsTest, EveryScriptGoesUnderItsHashedLogicalName) {
  TempFolder dir;
  WriteGame(dir / "src");
  ToolRun run = RunPack({"scripts", (dir / "src").string(), (dir / "out").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, std::string> files = ReadFolder(dir / "out");
  // Four game scripts, the support scripts and one digest list: with two support scripts that
  // would be 4 + 2 + 1 = 7 files. An ignored file that slipped in would raise the total.
  EXPECT_EQ(files.size(), 4 + SupportScriptCount() + 1) << "the scripts and their digest list";
  for (const char* name : {"Main.lua", "game/util.lua", "ui/login/panel.lua", "ui/bom.lua"}) {
    EXPECT_TRUE(files.count(HashedName(name))) << name;
  }
  // The list names every stored file with the SHA-256 of its bytes, and nothing else.
  const std::string listName = CorvaneFramework::script_digests::ListFileName();
  // Asserted, not merely expected: files[listName] on an absent key would insert an empty entry
  // and disturb the count and the loop below.
  ASSERT_TRUE(files.count(listName));
  const auto list = CorvaneFramework::script_digests::Parse(files[listName]);
  EXPECT_EQ(list.size(), files.size() - 1);
  for (const auto& [name, bytes] : files) {
    if (name == listName) continue;
    // list.at(name) below throws on an absent name, so the test has to stop here first.
    ASSERT_TRUE(list.count(name)) << name;
    EXPECT_EQ(list.at(name), CorvaneFramework::script_digests::Sha256Hex(std::span(
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  }
  EXPECT_EQ(run.err, "") << "a game with a Main.lua packs without a warning";
  // The probe gets the script's return value as its "..." and hands it back, which shows that the
  // byte-order mark did not stop the chunk from loading.
  EXPECT_EQ(RunProbe(DecryptScript(files[HashedName("ui/bom.lua")]), "=bom", "return ...").result,
            "saved with a byte-order mark");
  for (const ExtraScript& extra : SupportScripts()) {
    ASSERT_TRUE(files.count(HashedName(extra.logicalName))) << extra.logicalName;
    // Only the error is compared. The probe returns a fixed string, so what a support script
    // itself returns plays no part.
    EXPECT_EQ(RunProbe(DecryptScript(files[HashedName(extra.logicalName)]), "=support", "return 'ran'").error,
              "")
        << "the support script loads";
  }
}

TEST(PackScriptsTest, AFolderWithoutMainLuaPacksWithAWarning) {
  TempFolder dir;
  WriteFile(dir / "src/game/util.lua", kUtil);
  ToolRun run = RunPack({"scripts", (dir / "src").string(), (dir / "out").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("warning: no Main.lua in '" + (dir / "src").string() + "'"), std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(dir / "out" / HashedName("game/util.lua")));
}

TEST(PackScriptsTest, PackingTwiceGivesIdenticalBytes) {
  TempFolder dir;
  WriteGame(dir / "src");
  WriteGame(dir / "elsewhere/copy");  // where the sources live must not matter either
  ASSERT_EQ(RunPack({"scripts", (dir / "src").string(), (dir / "one").string()}).exitCode, 0);
  ASSERT_EQ(RunPack({"scripts", (dir / "src").string(), (dir / "two").string()}).exitCode, 0);
  ASSERT_EQ(RunPack({"scripts", (dir / "elsewhere/copy").string(), (dir / "three").string()}).exitCode, 0);
  const auto one = ReadFolder(dir / "one");
  // Two empty maps would compare equal, so the first folder must hold something for the
  // comparisons to prove anything.
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, ReadFolder(dir / "two"));
  // The third pack reads the same files from a deeper folder. An absolute source path stored in
  // any output, the digest list included, would show up here.
  EXPECT_EQ(one, ReadFolder(dir / "three"));
}

TEST(PackScriptsTest, SyntaxErrorNamesFileAndLineAndWritesNothing) {
  TempFolder dir;
  WriteGame(dir / "src");
  WriteFile(dir / "src/ui/broken.lua", "local a = 1\n\nlocal b = = 2\n");
  // A link to a file that does not exist cannot be read by any user, whereas removed permissions
  // would not stop a test run as root.
  fs::create_symlink(dir / "nowhere.lua", dir / "src/game/dangling.lua");
  // An output folder that already holds files (the data folder holds bundles too) keeps exactly them.
  WriteFile(dir / "out/bundle.ast", "bundle bytes");
  ToolRun run = RunPack({"scripts", (dir / "src").string(), (dir / "out").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ui/broken.lua:3:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("game/dangling.lua': cannot read"), std::string::npos)
      << "every failure is reported";
  // Comparing the whole map catches both a changed bundle and a script written before the failure
  // was found.
  EXPECT_EQ(ReadFolder(dir / "out"), (std::map<std::string, std::string>{{"bundle.ast", "bundle bytes"}}));

  ToolRun fresh = RunPack({"scripts", (dir / "src").string(), (dir / "new").string()});
  EXPECT_EQ(fresh.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST(PackScriptsTest, RepackingReplacesScriptsAndKeepsOtherFiles) {
  TempFolder dir;
  WriteFile(dir / "src/a.lua", "return 1");
  WriteFile(dir / "out/bundle.ast", "bundle bytes");
  ASSERT_EQ(
      RunPack({"scripts", (dir / "src").string(), (dir / "out").string(), "--plain", "--source"}).exitCode,
      0);
  WriteFile(dir / "src/a.lua", "return 2");
  ASSERT_EQ(
      RunPack({"scripts", (dir / "src").string(), (dir / "out").string(), "--plain", "--source"}).exitCode,
      0);
  auto files = ReadFolder(dir / "out");
  EXPECT_EQ(files[HashedName("a.lua")], "return 2");
  EXPECT_EQ(files["bundle.ast"], "bundle bytes");
  // a.lua and bundle.ast make the 2. The support scripts and the digest list come on top, and a
  // leftover temporary file would exceed the sum.
  EXPECT_EQ(files.size(), 2 + SupportScriptCount() + 1) << "no temporary files left behind";
}

// Each output form, decrypted when encrypted and loaded back the way the runtime loads it (under a
// runtime chunk name, which bytecode with debug information overrides with its own).
TEST(PackScriptsTest, OutputFormsLoadBackWithOrWithoutLineInformation) {
  struct Case {
    std::vector<std::string> flags;
    bool encrypted;
    bool bytecode;
    std::string failureLine;  // where util.fail's error is reported
  };
  const Case cases[] = {
      {{}, true, true, "game/util.lua:5: util failed"},
      {{"--strip"}, true, true, "runtime/util.lua:0: util failed"},
      {{"--source"}, true, false, "runtime/util.lua:5: util failed"},
      {{"--plain"}, false, true, "game/util.lua:5: util failed"},
      {{"--plain", "--strip"}, false, true, "runtime/util.lua:0: util failed"},
      {{"--plain", "--source"}, false, false, "runtime/util.lua:5: util failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.flags));
    TempFolder dir;
    WriteGame(dir / "src");
    std::vector<std::string> args = {"scripts", (dir / "src").string(), (dir / "out").string()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ToolRun run = RunPack(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string stored = ReadFile(dir / "out" / HashedName("game/util.lua"));
    const std::string chunk = c.encrypted ? DecryptScript(stored) : stored;
    // For a plain row chunk is a copy of stored, so the second half is false whatever the size. An
    // encrypted row must have a length in whole 16-byte blocks and must differ from its decrypted
    // text.
    EXPECT_EQ(stored.size() % 16 == 0 && stored != chunk, c.encrypted);
    EXPECT_EQ(chunk.rfind("\x1bLJ", 0) == 0, c.bytecode);
    if (!c.bytecode) {
      EXPECT_EQ(chunk, kUtil);
    }

    ChunkRun loaded = RunProbe(chunk, "@runtime/util.lua", R"(
      local M = ...
      local ok, message = xpcall(M.fail, debug.traceback)
      return table.concat({M.add(2, 3), M.config.name, tostring(M.config.flags.fast), #M.config.list}, ",") ..
             "|" .. message
    )");
    ASSERT_EQ(loaded.error, "");
    // The traceback continues after the message, so only the start is compared, for example
    // "5,demo,true,3|game/util.lua:5: util failed".
    EXPECT_EQ(loaded.result.rfind("5,demo,true,3|" + c.failureLine, 0), 0u) << loaded.result;
  }
}

// The demo game packs, and the build's packing step gives what the tool gives.
TEST(PackScriptsTest, TheDemoGamePacksAtBuildTimeAsWithTheTool) {
  TempFolder dir;
  ToolRun run =
      RunPack({"scripts", std::string(CORVANE_SOURCE_DIR) + "/game/demo/scripts", (dir / "data").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto files = ReadFolder(dir / "data");
  EXPECT_TRUE(files.count(HashedName("Main.lua")));
  EXPECT_TRUE(files.count(HashedName("game/main.lua")));
  // Names and bytes must match in full, which can hold only because packing the same sources twice
  // gives the same bytes. The build's packed folder has to be up to date with the demo scripts
  // when this runs.
  EXPECT_EQ(ReadFolder(CORVANE_PACKED_DEMO_DIR), files);
}

TEST(PackScriptsTest, BadCommandLinesAreRefused) {
  TempFolder dir;
  WriteFile(dir / "src/a.lua", "return 1");
  const std::string src = (dir / "src").string();
  const std::string out = (dir / "out").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // A malformed command line exits with 2; a well-formed one whose source folder does not exist
  // exits with 1.
  const Case cases[] = {
      {{"scripts", src}, 2, "SRC and OUT"},
      {{"scripts", src, out, "--fast"}, 2, "unknown option '--fast'"},
      {{"scripts", src, out, "--source", "--strip"}, 2, "--strip"},
      {{"bundle"}, 2, "unknown command 'bundle'"},
      {{"scripts", (dir / "missing").string(), out}, 1, "not a directory"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunPack(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Checked once after the loop: the rows that name an output folder all name this one, so none of
  // them may have created it.
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace corvane::pack::testing
