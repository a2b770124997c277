#include "framework/lua/corvane_lua_file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>

#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "framework/core/app_const.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "tests/framework/lua/loader/loader_fixture.h"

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
