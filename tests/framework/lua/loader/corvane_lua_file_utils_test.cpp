#include "framework/lua/corvane_lua_file_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>

#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "framework/core/app_const.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "framework/io/script_digests.h"
#include "tests/framework/lua/loader/loader_fixture.h"
#include "tests/support/files.h"

namespace CorvaneFramework {
namespace {
namespace fs = std::filesystem;

constexpr const char* kMain = R"(local util = require "game.util"
result = util.twice(21)
)";
constexpr const char* kUtil = R"(local M = {}
function M.twice(x) return x * 2 end
function M.fail()
  error("util failed")
end
return M
)";

class LoaderTest : public ::testing::Test {
 protected:
  // Runs Main.lua through a fresh state and the loader; the value of `result` or the Lua error.
  std::string RunMain(CorvaneLuaFileUtils& loader) {
    bridge::LuaState state;
    state.SetLoader(&loader);
    try {
      state.DoFile("Main.lua");
      return "result " + std::to_string(static_cast<int>(state.GetGlobal("result").Number()));
    } catch (const bridge::LuaError& e) {
      return "error " + e.Message();
    }
  }

  std::vector<std::string> DecryptErrors() {
    std::vector<std::string> lines;
    for (const std::string& line : fixture.Log().Lines("ERROR")) {
      if (line.starts_with("decrypt lua error")) lines.push_back(line);
    }
    return lines;
  }

  testing::LoaderFixture fixture;
};

TEST_F(LoaderTest, EncryptedScriptsDecryptAndRequireThroughTheSearchPath) {
  fixture.Pack({{"Main.lua", kMain}, {"game/util.lua", kUtil}});
  CorvaneLuaFileUtils loader;
  EXPECT_EQ(bridge::ScriptLoader::Installed(), &loader);
  EXPECT_EQ(RunMain(loader), "result 42");
  EXPECT_TRUE(fixture.Log().Lines("ERROR").empty());
  EXPECT_TRUE(fixture.Log().Lines("WARN").empty());

  // Bytecode keeps its line information: an error in a required module names it.
  bridge::LuaState state;
  state.SetLoader(&loader);
  try {
    state.DoString("require('game.util').fail()");
    ADD_FAILURE() << "no error";
  } catch (const bridge::LuaError& e) {
    EXPECT_EQ(e.Message(), "game/util.lua:4: util failed");
  }
}

TEST_F(LoaderTest, UnencryptedScriptRunsAfterOneErrorLine) {
  fixture.Pack({{"Main.lua", kMain}}, {.encrypted = false, .source = true});
  fixture.Pack({{"game/util.lua", kUtil}});
  CorvaneLuaFileUtils loader;
  EXPECT_EQ(RunMain(loader), "result 42");
  EXPECT_EQ(DecryptErrors(), std::vector<std::string>{"decrypt lua error, fileName:Main.lua"});

  // Plain bytecode is as welcome as plain source.
  fixture.Pack({{"Main.lua", kMain}}, {.encrypted = false});
  FileUtils::ClearPathCache();
  EXPECT_EQ(RunMain(loader), "result 42");
  EXPECT_EQ(DecryptErrors().size(), 2u);
}

TEST_F(LoaderTest, MissingScriptWarnsLogsAndLeavesTheNotFoundToTheBridge) {
  fixture.Pack({{"Main.lua", "require 'game.absent'"}});
  CorvaneLuaFileUtils loader;
  EXPECT_FALSE(loader.ReadFile("game/absent").has_value());
  EXPECT_EQ(fixture.Log().Lines("WARN"),
            std::vector<std::string>{"orignalFileName:game/absent,fileName:" +
                                     FileUtils::Md5Path("game/absent.lua", ".ast") + " is not exist！"});
  EXPECT_EQ(DecryptErrors(), std::vector<std::string>{"decrypt lua error, fileName:game/absent"});

  const std::string outcome = RunMain(loader);
  EXPECT_TRUE(outcome.starts_with("error Main.lua:1: module 'game.absent' not found")) << outcome;
}

TEST_F(LoaderTest, CorruptOrForeignFilesGiveTheErrorLineThenALoadErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
  };
  const Case cases[] = {
      {"last block flipped",
       [](const fs::path& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(-1, std::ios::end);
         file.put('\x5a');
       }},
      {"cut short", [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) - 5); }},
      {"another key",
       [](const fs::path& path) {
         const std::string plain = "return 1";
         const CodecUtil::Bytes cipher = CodecUtil::AESEncrypt(
             std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), "not the key",
             false);
         std::ofstream(path, std::ios::binary | std::ios::trunc)
             .write(reinterpret_cast<const char*>(cipher.data()),
                    static_cast<std::streamsize>(cipher.size()));
       }},
      {"empty file", [](const fs::path& path) { fs::resize_file(path, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LoaderFixture local;
    local.Pack({{"Main.lua", "return require 'game.util'"}, {"game/util.lua", kUtil}});
    // Files packed elsewhere come without a digest list: the loader finds out by decrypting.
    fs::remove(local.Dir() / script_digests::ListFileName());
    c.spoil(local.StoredPath("game/util.lua"));
    CorvaneLuaFileUtils loader;
    bridge::LuaState state;
    state.SetLoader(&loader);
    std::string outcome;
    try {
      state.DoFile("Main.lua");
      outcome = "ran";
    } catch (const bridge::LuaError& e) {
      outcome = e.Message();
    }
    std::vector<std::string> errors;
    for (const std::string& line : local.Log().Lines("ERROR")) {
      if (line.starts_with("decrypt lua error")) errors.push_back(line);
    }
    EXPECT_EQ(errors, std::vector<std::string>{"decrypt lua error, fileName:game/util"});
    if (std::string(c.name) != "empty file") {
      EXPECT_NE(outcome.find("error loading module 'game.util' from file 'game/util.lua'"), std::string::npos)
          << outcome;
    }
  }
}

// One flipped byte anywhere in a packed script: the digest list catches it before the VM sees the bytes,
// whose lengths LuaJIT would trust.
TEST_F(LoaderTest, AFlippedByteAtAnyOffsetIsRefusedByTheDigestList) {
  testing::LoaderFixture local;
  local.Pack({{"Main.lua", "return require 'game.util'"}, {"game/util.lua", kUtil}});
  const fs::path stored = local.StoredPath("game/util.lua");
  const std::string sound = corvane_test::ReadText(stored);
  ASSERT_FALSE(sound.empty());
  CorvaneLuaFileUtils loader;
  for (std::size_t offset = 0; offset < sound.size(); ++offset) {
    std::string damaged = sound;
    damaged[offset] = static_cast<char>(damaged[offset] ^ 0x01);
    corvane_test::WriteText(stored, damaged);
    bridge::LuaState state;
    state.SetLoader(&loader);
    std::string outcome = "ran";
    try {
      state.DoFile("Main.lua");
    } catch (const bridge::LuaError& e) {
      outcome = e.Message();
    }
    ASSERT_NE(outcome.find("load failed for 'game/util': damaged (digest mismatch)"), std::string::npos)
        << "offset " << offset << ": " << outcome;
  }
  const auto errors = local.Log().Lines("ERROR");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "load failed for 'game/util': damaged (digest mismatch)"),
            static_cast<std::ptrdiff_t>(sound.size()));
  // Nothing was decrypted or loaded from a damaged file.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& line) { return line.starts_with("decrypt lua error"); }),
            0);

  // The sound bytes load again, and a folder whose list was removed loads as before the lists.
  corvane_test::WriteText(stored, sound);
  bridge::LuaState state;
  state.SetLoader(&loader);
  EXPECT_NO_THROW(state.DoFile("Main.lua"));
}

// The folder's list is kept once read. A hot update that packs into the folder while the game runs must
// be judged by the list it wrote, new scripts included, and damage must be refused whether the damaged
// file is newer than the kept list or older than the list on disk.
TEST_F(LoaderTest, AHotUpdateIntoTheFolderIsJudgedByTheListItWrote) {
  testing::LoaderFixture local;
  local.Pack({{"Main.lua", "local util = require 'game.util'\nresult = util.twice(21)"}, {"game/util.lua", kUtil}});
  CorvaneLuaFileUtils loader;
  EXPECT_EQ(RunMain(loader), "result 42");

  // Within the same second: a changed module, a new one, and the entry script that needs both.
  local.Pack({{"Main.lua", "result = require('game.util').twice(21) + require('game.extra')"},
              {"game/util.lua", "return { twice = function(x) return x * 3 end }"},
              {"game/extra.lua", "return 1000"}});
  FileUtils::ClearPathCache();
  EXPECT_EQ(RunMain(loader), "result 1063");
  EXPECT_TRUE(local.Log().Lines("ERROR").empty()) << ::testing::PrintToString(local.Log().Lines("ERROR"));

  // Damaged after the list was kept: refused.
  const fs::path stored = local.StoredPath("game/util.lua");
  const std::string sound = corvane_test::ReadText(stored);
  std::string damaged = sound;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
  corvane_test::WriteText(stored, damaged);
  const std::string refused = "load failed for 'game/util': damaged (digest mismatch)";
  EXPECT_NE(RunMain(loader).find(refused), std::string::npos);

  // The list rewritten after the damage (same entries): the damaged file is now older than the list, and
  // is still refused, on the read that finds the list changed and on the ones after.
  const fs::path list = local.Dir() / script_digests::ListFileName();
  const std::string entries = corvane_test::ReadText(list);
  corvane_test::WriteText(list, entries + "\n");
  for (int read = 0; read < 2; ++read) EXPECT_NE(RunMain(loader).find(refused), std::string::npos) << read;
  const auto errors = local.Log().Lines("ERROR");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), refused), 3);

  // Mended: loads again.
  corvane_test::WriteText(stored, sound);
  EXPECT_EQ(RunMain(loader), "result 1063");

  // An update whose list comes with the old list's time stamp and length (the same names, digests of the
  // same length), as an unpacker that keeps time stamps leaves it: still the list that judges.
  local.Pack({{"game/util.lua", "return { twice = function(x) return x * 3 end }"}});
  EXPECT_EQ(RunMain(loader), "result 1063");
  const auto stamp = fs::last_write_time(list);
  const auto length = fs::file_size(list);
  local.Pack({{"game/util.lua", "return { twice = function(x) return x * 4 end }"}});
  fs::last_write_time(list, stamp);
  ASSERT_EQ(fs::file_size(list), length);
  EXPECT_EQ(RunMain(loader), "result 1084");
}

TEST_F(LoaderTest, ScriptsPackedWithAnotherKeyAreSaidOnceToLookThatWay) {
  testing::LoaderFixture local;
  local.Pack({{"Main.lua", "return require 'game.util'"}, {"game/util.lua", kUtil}});
  for (const char* name : {"Main.lua", "game/util.lua"}) {
    const std::string plain = "return 1";
    const CodecUtil::Bytes cipher = CodecUtil::AESEncrypt(
        std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), "another key", false);
    corvane_test::WriteText(local.StoredPath(name), std::string(cipher.begin(), cipher.end()));
  }
  fs::remove(local.Dir() / script_digests::ListFileName());
  CorvaneLuaFileUtils loader;
  loader.ReadFile("Main.lua");
  loader.ReadFile("game/util");
  const auto errors = local.Log().Lines("ERROR");
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  EXPECT_EQ(errors[0], "the scripts look packed with another key: 'Main.lua' does not decrypt with this build's key");
  EXPECT_TRUE(errors[1].starts_with("decrypt lua error, fileName:Main.lua")) << errors[1];
  EXPECT_TRUE(errors[2].starts_with("decrypt lua error, fileName:game/util")) << errors[2];

  // A plain script is not mistaken for one.
  testing::LoaderFixture plain;
  plain.Pack({{"Main.lua", "return 1 -- sixteen bytes....."}}, {.encrypted = false, .source = true});
  CorvaneLuaFileUtils other;
  other.ReadFile("Main.lua");
  for (const std::string& line : plain.Log().Lines("ERROR")) EXPECT_EQ(line.find("another key"), std::string::npos);
}

// Counts derivations; the key itself is the real one.
class CountingLoader : public CorvaneLuaFileUtils {
 public:
  int derivations = 0;
  const std::string& Key() { return AesKey(); }

 protected:
  std::string DeriveAesKey() const override {
    ++const_cast<CountingLoader*>(this)->derivations;
    return CorvaneLuaFileUtils::DeriveAesKey();
  }
};

TEST_F(LoaderTest, TheKeyIsDerivedOnceAndMatchesThePacker) {
  std::vector<std::pair<std::string, std::string>> sources;
  for (int i = 0; i < 20; ++i)
    sources.push_back({"m" + std::to_string(i) + ".lua", "return " + std::to_string(i)});
  fixture.Pack(sources);
  CountingLoader loader;
  EXPECT_EQ(loader.derivations, 0) << "derived on first use, not at construction";
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(loader.ReadFile("m" + std::to_string(i)).has_value());
  }
  EXPECT_EQ(loader.derivations, 1);
  EXPECT_EQ(loader.Key(), CodecUtil::getBaseKey(AppConst::LuaAesBaseNum));
  EXPECT_EQ(loader.Key().size(), 16u);
  EXPECT_TRUE(fixture.Log().Lines("ERROR").empty());
}

}  // namespace
}  // namespace CorvaneFramework
