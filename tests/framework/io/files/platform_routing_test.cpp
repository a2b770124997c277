#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "engine/host/host_stand_in.h"
#include "tests/framework/io/files/file_test_support.h"

namespace {

namespace fs = std::filesystem;
using corvane_test::FileUtilsTest;
using CorvaneFramework::FileUtils;

class FileUtilsRouting : public FileUtilsTest {
 public:
  // The caller must keep the returned engine alive while it uses FileUtils, which is never handed
  // the engine and finds the current one itself.
  std::unique_ptr<engine::Engine> MakeEngine(engine::Platform platform) {
    engine::EngineConfig config;
    config.paths.dataPath = P("packaged");
    config.paths.packagedPath = P("packaged");
    config.paths.persistentPath = P("persistent");
    config.platform = platform;
    config.persistentSettings = false;
    auto made = std::make_unique<engine::Engine>(config);
    made->GetApplication().SetPlatform(platform);
    return made;
  }
  engine::host::HostStandIn& StandIn(engine::Engine& e) {
    engine::host::HostStandIn* standIn = engine::host::GetHost(e).StandIn();
    EXPECT_NE(standIn, nullptr);
    return *standIn;
  }
  // Names come in call order with repeats kept, so comparing the list fixes both the order and the
  // number of host calls.
  std::vector<std::string> CalledMethods(engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& call : StandIn(e).Calls()) out.push_back(call.method);
    return out;
  }
};

TEST_F(FileUtilsRouting, EnginePathsAreTheDataAndWritePaths) {
  auto e = MakeEngine(engine::Platform::kDesktop);
  EXPECT_EQ(FileUtils::GetDataPath(), P("packaged"));
  EXPECT_EQ(FileUtils::GetWritePath(), P("persistent"));
}

TEST_F(FileUtilsRouting, AndroidAsksTheHostActivityForExistenceAndWholeReads) {
  auto e = MakeEngine(engine::Platform::kAndroid);
  const std::string hashed = FileUtils::Md5Path("ui/main");
  Write(P("packaged/" + hashed), "line1\nline2\n");
  // On a device the packaged directory is a location inside the package that only the host can read: a
  // relative one here, which the stand-in serves from the packaged folder and the file system cannot see.
  FileUtils::AddSearchPath("", false);
  FileUtils::AddSearchPath(P("persistent"), false);

  // An empty search path adds nothing in front, so the resolved path is the bare hashed name.
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), hashed);
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "line1\nline2\n");
  auto bytes = FileUtils::ReadAllBytes("ui/main");
  ASSERT_TRUE(bytes);
  // Two lines of five characters, each with its LF, make 12 bytes.
  EXPECT_EQ(bytes->size(), 12u);
  EXPECT_EQ(FileUtils::getFileContent(hashed).size(), 12u);
  // Only the first lookup asks for existence; the two reads by name then use the cached path.
  // ReadAllBytes and the direct content read both arrive as getFileContent.
  EXPECT_EQ(CalledMethods(*e),
            (std::vector<std::string>{"isFileExists", "getFileText", "getFileContent", "getFileContent"}));
  EXPECT_EQ(std::get<std::string>(StandIn(*e).Calls()[0].args.at(0)), hashed);

  // Lua scripts go the same way.
  Write(P("packaged/" + FileUtils::Md5Path("Main.lua")), "print(1)");
  FileUtils::AddLuaSearchPath("", false);
  // Dropping the earlier calls leaves only the Lua reads in the next comparison.
  StandIn(*e).ClearCalls();
  EXPECT_EQ(FileUtils::ReadLuaFileText("Main"), "print(1)");
  // The Lua cache is keyed by the name as passed, so "/Main" misses the entry made for "Main" and
  // asks for existence again, although both lead to the same file.
  EXPECT_TRUE(FileUtils::ReadLuaFileBytes("/Main"));
  EXPECT_EQ(CalledMethods(*e),
            (std::vector<std::string>{"isFileExists", "getFileText", "isFileExists", "getFileContent"}));
}

TEST_F(FileUtilsRouting, AndroidHeadTailAndDirectoriesStayOnTheFileSystem) {
  auto e = MakeEngine(engine::Platform::kAndroid);
  Write(P("persistent/game.log"), "a\nb\n");
  FileUtils::AddSearchPath(P("persistent"), false);
  // Resolving ahead of ClearCalls caches the path and discards whatever the lookup asked of the
  // host, so the empty list at the end speaks for the reads and directory calls alone.
  ASSERT_TRUE(FileUtils::GetFilePath("game.log", true));
  StandIn(*e).ClearCalls();
  EXPECT_EQ(FileUtils::TailRead("game.log", 1, true), (std::vector<std::string>{"b"}));
  EXPECT_EQ(FileUtils::HeadRead("game.log", 1, true), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(FileUtils::IsDirectoryExists(P("persistent")));
  EXPECT_TRUE(FileUtils::CreateDirectory(P("persistent/new")));
  EXPECT_TRUE(CalledMethods(*e).empty());
}

TEST_F(FileUtilsRouting, DesktopNeverCallsTheHost) {
  auto e = MakeEngine(engine::Platform::kDesktop);
  const std::string hashed = FileUtils::Md5Path("ui/main");
  Write(P("packaged/" + hashed), "x");
  FileUtils::AddSearchPath(P("packaged"), false);
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "x");
  EXPECT_TRUE(FileUtils::ReadAllBytes("ui/main"));
  // A relative name is a path of the working directory here, not of the package.
  EXPECT_FALSE(FileUtils::IsFileExists(hashed));
  EXPECT_TRUE(CalledMethods(*e).empty());
}

TEST_F(FileUtilsRouting, HostFailuresAreReportedNotFatal) {
  auto e = MakeEngine(engine::Platform::kAndroid);
  // An exception in the host call must come back as a plain false, with its text kept in the log
  // record's Track.
  StandIn(*e).SetHandler("isFileExists",
                         [](const std::vector<engine::host::HostValue>&) -> engine::host::HostValue {
                           throw std::runtime_error("activity gone");
                         });
  EXPECT_FALSE(FileUtils::IsFileExists("some/path"));
  // Counted by hand because the appender's Count does not compare Track.
  int errors = 0;
  for (const auto& r : log_->Records()) {
    errors += r.Tag == "ERROR" && r.Log == "IsFileExists error, path:some/path" && r.Track == "activity gone";
  }
  EXPECT_EQ(errors, 1);

  // The host says a file is there but then has no content for it: null, as for a missing file (never an
  // empty text); the plain content read has no null to give and throws.
  StandIn(*e).SetHandler(
      "isFileExists",
      [](const std::vector<engine::host::HostValue>&) -> engine::host::HostValue { return true; });
  StandIn(*e).SetHandler(
      "getFileText",
      [](const std::vector<engine::host::HostValue>&) -> engine::host::HostValue { return {}; });
  StandIn(*e).SetHandler(
      "getFileContent",
      [](const std::vector<engine::host::HostValue>&) -> engine::host::HostValue { return {}; });
  // Nothing is ever written to this directory, so the lookup succeeds only through the handler
  // that answers true, and the reads then reach the handlers that return no content.
  FileUtils::AddSearchPath(P("nowhere"), false);
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), std::nullopt);
  EXPECT_EQ(FileUtils::ReadAllBytes("ui/main"), std::nullopt);
  EXPECT_THROW(FileUtils::getFileContent(P("nowhere/x")), std::runtime_error);
}

// The engines in the tests above are held by locals and destroyed when each test ends, so none is
// live here. Existence checks still work on the file system, but the data path comes from an
// engine's configuration and throws without one.
TEST_F(FileUtilsRouting, WithoutAnEngineTheFileSystemAnswers) {
  Write(P("f.txt"), "x");
  EXPECT_TRUE(FileUtils::IsFileExists(P("f.txt")));
  EXPECT_THROW(FileUtils::GetDataPath(), std::logic_error);
}

}  // namespace
