#include <gtest/gtest.h>

#include "tests/framework/io/files/file_test_support.h"

namespace {

using corvane_test::FileUtilsTest;
using CorvaneFramework::FileUtils;

TEST(FileUtilsHashedNames, Md5PathIsLowerHexOfUtf8BytesWithExtensionAppended) {
  struct Case {
    std::string source, ext, expected;
  } cases[] = {
      {"ui/main", ".ast", "72c042692dfe06b7fad35cdc4dd2008b.ast"},
      {"Main.lua", ".ast", "b2f336943fcc573affde60790a4a437d.ast"},
      {"StreamingAssets.xml", ".ast", "c942e96639794f0a85a41210a14bb29a.ast"},
      {"中文/名字", ".ast", "c92b847236b837872dd193fbf5808b36.ast"},
      {"", ".ast", "d41d8cd98f00b204e9800998ecf8427e.ast"},
      {"ui/main", "", "72c042692dfe06b7fad35cdc4dd2008b"},
      {"a/b.png", ".png", "5d4698fcf042cdeaa90b70c8c3f4983b.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileUtils::Md5Path(c.source, c.ext), c.expected) << c.source;
  EXPECT_EQ(FileUtils::Md5Path("ui/main"), "72c042692dfe06b7fad35cdc4dd2008b.ast");
}

TEST_F(FileUtilsTest, GetFileNameAppliesAliasAndExtensionRule) {
  EXPECT_EQ(FileUtils::GetFileName("ui/main"), FileUtils::Md5Path("ui/main", ".ast"));
  EXPECT_EQ(FileUtils::GetFileName("a/b.png", true), FileUtils::Md5Path("a/b.png", ".png"));
  // Only the last component's dot counts as an extension; a trailing dot is none.
  EXPECT_EQ(FileUtils::GetFileName("dir.v2/file", true), FileUtils::Md5Path("dir.v2/file", ""));
  EXPECT_EQ(FileUtils::GetFileName("file.", true), FileUtils::Md5Path("file.", ""));
  FileUtils::AddFileNameAlias("ui/main", "ui/main_hd");
  EXPECT_EQ(FileUtils::GetFileName("ui/main"), FileUtils::Md5Path("ui/main_hd", ".ast"));
}

TEST_F(FileUtilsTest, FirstDirectoryThatHasTheHashedFileWins) {
  const std::string hashed = FileUtils::Md5Path("ui/main");
  Write(P("packaged/" + hashed), "shipped");
  Write(P("persistent/" + hashed), "downloaded");
  FileUtils::AddSearchPath(P("packaged"), false);
  FileUtils::AddSearchPath(P("persistent"), false);
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("packaged/" + hashed));
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "shipped");

  // An update directory put at the front overrides both.
  Write(P("update/" + hashed), "updated");
  FileUtils::AddSearchPath(P("update"), true);
  EXPECT_EQ(FileUtils::GetSearchPaths(),
            (std::vector<std::string>{P("update"), P("packaged"), P("persistent")}));
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "updated");
}

TEST_F(FileUtilsTest, LaterDirectoriesServeWhatEarlierOnesLack) {
  Write(P("persistent/" + FileUtils::Md5Path("only/here")), "x");
  Write(P("persistent/" + FileUtils::Md5Path("a/b.png", ".png")), "png");
  Write(P("persistent/plain.txt"), "plain");
  FileUtils::AddSearchPath(P("packaged"), false);
  FileUtils::AddSearchPath(P("persistent"), false);
  EXPECT_EQ(FileUtils::GetFilePath("only/here"), P("persistent/" + FileUtils::Md5Path("only/here")));
  EXPECT_EQ(FileUtils::GetFilePath("a/b.png", false, true),
            P("persistent/" + FileUtils::Md5Path("a/b.png", ".png")));
  EXPECT_EQ(FileUtils::GetFilePath("plain.txt", true), P("persistent/plain.txt"));
  // The cache is keyed by the name alone, so the flags of a later call do not matter until it is cleared...
  EXPECT_EQ(FileUtils::GetFilePath("a/b.png"), P("persistent/" + FileUtils::Md5Path("a/b.png", ".png")));
  // ...after which the ".ast" name is looked up, and there is no such copy.
  FileUtils::ClearPathCache();
  EXPECT_EQ(FileUtils::GetFilePath("a/b.png"), std::nullopt);
}

TEST_F(FileUtilsTest, MissLogsWarningReturnsNullAndIsNotCached) {
  FileUtils::AddSearchPath(P("packaged"), false);
  EXPECT_EQ(FileUtils::GetFilePath("ui/none"), std::nullopt);
  EXPECT_EQ(FileUtils::ReadAllText("ui/none"), std::nullopt);
  EXPECT_EQ(FileUtils::ReadAllBytes("ui/none"), std::nullopt);
  EXPECT_EQ(FileUtils::TailRead("ui/none", 3), std::nullopt);
  EXPECT_EQ(FileUtils::HeadRead("ui/none", 3), std::nullopt);
  EXPECT_GE(log_->Count("WARN", "orignalFileName:ui/none,fileName:" + FileUtils::Md5Path("ui/none") +
                                    " is not exist！"),
            5);
  EXPECT_TRUE(FileUtils::GetFilePathCache().empty());

  // Appearing later, it is found without any cache clearing.
  Write(P("packaged/" + FileUtils::Md5Path("ui/none")), "now");
  EXPECT_EQ(FileUtils::ReadAllText("ui/none"), "now");
}

TEST_F(FileUtilsTest, CacheKeepsFirstResolutionUntilPathsChange) {
  const std::string hashed = FileUtils::Md5Path("ui/main");
  Write(P("b/" + hashed), "b");
  FileUtils::AddSearchPath(P("a"), false);
  FileUtils::AddSearchPath(P("b"), false);
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("b/" + hashed));
  // A copy that appears in an earlier directory is not seen through the cache...
  Write(P("a/" + hashed), "a");
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("b/" + hashed));
  // ...nor after a re-add that leaves the order as it was...
  FileUtils::AddSearchPath(P("a"), true);
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("b/" + hashed));
  // ...but any real change of order clears it.
  FileUtils::AddSearchPath(P("a"), false);
  EXPECT_EQ(FileUtils::GetSearchPaths(), (std::vector<std::string>{P("b"), P("a")}));
  EXPECT_TRUE(FileUtils::GetFilePathCache().empty());
  FileUtils::AddSearchPath(P("a"), true);
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("a/" + hashed));
  // A cached path is returned even after its file is gone (the cache is not checked again).
  std::filesystem::remove(P("a/" + hashed));
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("a/" + hashed));
  FileUtils::ClearPathCache();
  EXPECT_EQ(FileUtils::GetFilePath("ui/main"), P("b/" + hashed));
}

TEST_F(FileUtilsTest, SearchPathChangesAndTheirCacheEffects) {
  struct Case {
    const char* what;
    void (*change)(const FileUtilsTest&);
    bool cacheKept;
  } cases[] = {
      {"re-add last at the back", [](const FileUtilsTest& t) { FileUtils::AddSearchPath(t.P("b"), false); },
       true},
      {"re-add first at the front", [](const FileUtilsTest& t) { FileUtils::AddSearchPath(t.P("a"), true); },
       true},
      {"move first to the back", [](const FileUtilsTest& t) { FileUtils::AddSearchPath(t.P("a"), false); },
       false},
      {"new path at the back", [](const FileUtilsTest& t) { FileUtils::AddSearchPath(t.P("c"), false); },
       false},
      {"remove a path not in the list",
       [](const FileUtilsTest& t) { FileUtils::RemoveSearchPath(t.P("zz")); }, false},
      {"remove a listed path", [](const FileUtilsTest& t) { FileUtils::RemoveSearchPath(t.P("b")); }, false},
      {"clear", [](const FileUtilsTest&) { FileUtils::ClearPathCache(); }, false},
      {"alias", [](const FileUtilsTest&) { FileUtils::AddFileNameAlias("ui/main", "ui/other"); }, true},
      {"lua path change", [](const FileUtilsTest& t) { FileUtils::AddLuaSearchPath(t.P("a"), true); }, true},
  };
  Write(P("a/" + FileUtils::Md5Path("ui/main")), "a");
  for (const Case& c : cases) {
    FileUtils::ResetState();
    FileUtils::AddSearchPath(P("a"), false);
    FileUtils::AddSearchPath(P("b"), false);
    ASSERT_TRUE(FileUtils::GetFilePath("ui/main")) << c.what;
    c.change(*this);
    EXPECT_EQ(FileUtils::GetFilePathCache().count("ui/main") == 1, c.cacheKept) << c.what;
  }
}

TEST_F(FileUtilsTest, ListsHoldEachPathOnceAndLogTheirChanges) {
  FileUtils::AddSearchPath(P("a"), false);
  FileUtils::AddSearchPath(P("b"), false);
  FileUtils::AddSearchPath(P("a"), false);
  FileUtils::AddSearchPath(P("c"), true);
  EXPECT_EQ(FileUtils::GetSearchPaths(), (std::vector<std::string>{P("c"), P("b"), P("a")}));
  FileUtils::RemoveSearchPath(P("b"));
  FileUtils::RemoveSearchPath(P("b"));
  EXPECT_EQ(FileUtils::GetSearchPaths(), (std::vector<std::string>{P("c"), P("a")}));
  EXPECT_TRUE(FileUtils::GetLuaSearchPaths().empty());
  EXPECT_EQ(log_->Count("INFO", "add search path:" + P("c") + ", front:True"), 1);
  EXPECT_EQ(log_->Count("INFO", "add search path:" + P("a") + ", front:False"), 2);
  EXPECT_EQ(log_->Count("INFO", "remove search path:" + P("b")), 2);

  FileUtils::AddLuaSearchPath(P("x"), false);
  FileUtils::AddLuaSearchPath(P("y"), true);
  FileUtils::RemoveLuaSearchPath(P("x"));
  EXPECT_EQ(FileUtils::GetLuaSearchPaths(), (std::vector<std::string>{P("y")}));
  EXPECT_EQ(log_->Count("INFO", "add lua search path:" + P("y") + ", front:True"), 1);
  EXPECT_EQ(log_->Count("INFO", "remove search path:" + P("x")), 1);
}

TEST_F(FileUtilsTest, AliasesApplyToLookupsMadeAfterTheCacheIsCleared) {
  Write(P("d/" + FileUtils::Md5Path("ui/main")), "main");
  Write(P("d/" + FileUtils::Md5Path("ui/main_hd")), "hd");
  FileUtils::AddSearchPath(P("d"), false);
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "main");
  FileUtils::AddFileNameAlias("ui/main", "ui/main_hd");
  EXPECT_EQ(FileUtils::GetFileNameAlias("ui/main"), "ui/main_hd");
  EXPECT_EQ(FileUtils::GetFileNameAlias("ui/other"), "ui/other");
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "main");
  FileUtils::ClearPathCache();
  EXPECT_EQ(FileUtils::ReadAllText("ui/main"), "hd");
  // The miss warning names the name as passed and the aliased, hashed name looked up.
  FileUtils::AddFileNameAlias("ui/x", "ui/y");
  EXPECT_EQ(FileUtils::GetFilePath("ui/x"), std::nullopt);
  EXPECT_EQ(
      log_->Count("WARN", "orignalFileName:ui/x,fileName:" + FileUtils::Md5Path("ui/y") + " is not exist！"),
      1);
  FileUtils::ClearFileNameAliasCache();
  EXPECT_EQ(FileUtils::GetFileNameAlias("ui/main"), "ui/main");
}

TEST_F(FileUtilsTest, LuaNamesGetLuaExtensionLoseLeadingSlashAndAreCachedAsPassed) {
  const std::string hashed = FileUtils::Md5Path("Main.lua");
  Write(P("scripts/" + hashed), "return 1");
  Write(P("scripts/plain/init.lua"), "plain");
  FileUtils::AddLuaSearchPath(P("scripts"), false);
  EXPECT_EQ(FileUtils::GetLuaFilePath("/Main"), P("scripts/" + hashed));
  EXPECT_EQ(FileUtils::GetLuaFilePath("Main.lua"), P("scripts/" + hashed));
  EXPECT_EQ(FileUtils::GetLuaFilePath("Main"), P("scripts/" + hashed));
  EXPECT_EQ(FileUtils::GetLuaFilePathCache().size(), 3u);
  EXPECT_EQ(FileUtils::GetLuaFilePath("plain/init", true), P("scripts/plain/init.lua"));
  EXPECT_EQ(FileUtils::ReadLuaFileText("Main"), "return 1");
  auto bytes = FileUtils::ReadLuaFileBytes("Main");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "return 1");
  // Lua lookups never consult the resource list, and aliases do not apply to them.
  FileUtils::AddFileNameAlias("Other", "Main");
  EXPECT_EQ(FileUtils::GetLuaFilePath("Other"), std::nullopt);
  EXPECT_EQ(log_->Count("WARN", "orignalFileName:Other,fileName:" + FileUtils::Md5Path("Other.lua") +
                                    " is not exist！"),
            1);
  EXPECT_TRUE(FileUtils::GetFilePathCache().empty());
  FileUtils::RemoveLuaSearchPath(P("nothing"));
  EXPECT_TRUE(FileUtils::GetLuaFilePathCache().empty());
}

// The loader's read resolves exactly as GetLuaFilePath does (it opens instead of probing first).
TEST_F(FileUtilsTest, LuaReadsResolveAndCacheAsTheLookupDoes) {
  const std::string hashed = FileUtils::Md5Path("game/util.lua");
  // A directory under the hashed name is no script: the next search directory serves it.
  std::filesystem::create_directories(P("update/" + hashed));
  Write(P("packaged/" + hashed), "shipped");
  FileUtils::AddLuaSearchPath(P("update"), false);
  FileUtils::AddLuaSearchPath(P("packaged"), false);
  std::string foundAt;
  std::int64_t changedAt = 0;
  auto bytes = FileUtils::ReadLuaFileBytesAt("game/util", foundAt, &changedAt);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "shipped");
  EXPECT_EQ(foundAt, P("packaged/" + hashed));
  EXPECT_GT(changedAt, 0);
  EXPECT_EQ(FileUtils::GetLuaFilePathCache().at("game/util"), P("packaged/" + hashed));

  // The cached path serves later reads, with the file's current bytes, even when an earlier directory
  // gains a copy, until the search paths change.
  Write(P("packaged/" + hashed), "patched");
  std::filesystem::remove(P("update/" + hashed));
  Write(P("update/" + hashed), "downloaded");
  EXPECT_EQ(FileUtils::ReadLuaFileText("game/util"), "patched");
  bytes = FileUtils::ReadLuaFileBytesAt("game/util", foundAt);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "patched");
  FileUtils::AddLuaSearchPath(P("update"), true);  // where it already is: the cache stays
  EXPECT_EQ(FileUtils::ReadLuaFileText("game/util"), "patched");
  FileUtils::RemoveLuaSearchPath(P("nothing"));
  bytes = FileUtils::ReadLuaFileBytesAt("game/util", foundAt);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "downloaded");
  EXPECT_EQ(foundAt, P("update/" + hashed));

  // A miss warns with both names, is not cached, and a file that appears later is found.
  EXPECT_EQ(FileUtils::ReadLuaFileBytesAt("game/later", foundAt), std::nullopt);
  EXPECT_EQ(log_->Count("WARN", "orignalFileName:game/later,fileName:" + FileUtils::Md5Path("game/later.lua") +
                                    " is not exist！"),
            1);
  EXPECT_EQ(FileUtils::GetLuaFilePathCache().count("game/later"), 0u);
  Write(P("packaged/" + FileUtils::Md5Path("game/later.lua")), "later");
  bytes = FileUtils::ReadLuaFileBytesAt("game/later", foundAt);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "later");

  // A cached file that is gone fails the read, as any read of a resolved file that vanished does.
  std::filesystem::remove(P("packaged/" + FileUtils::Md5Path("game/later.lua")));
  EXPECT_THROW(FileUtils::ReadLuaFileBytesAt("game/later", foundAt), std::runtime_error);
}

TEST_F(FileUtilsTest, PlainNamesJoinLikeThePlatform) {
  Write(P("d/sub/file.txt"), "sub");
  Write(P("abs.txt"), "abs");
  FileUtils::AddSearchPath(P("d") + "/", false);
  EXPECT_EQ(FileUtils::GetFilePath("sub/file.txt", true), P("d") + "/sub/file.txt");
  // A rooted name stands for itself, as the platform's join has it.
  EXPECT_EQ(FileUtils::GetFilePath(P("abs.txt"), true), P("abs.txt"));
  EXPECT_EQ(FileUtils::ReadAllText(P("abs.txt"), true), "abs");
  // A directory is not a file.
  EXPECT_EQ(FileUtils::GetFilePath("sub", true), std::nullopt);
}

}  // namespace
