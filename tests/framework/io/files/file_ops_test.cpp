/*
 * Runs the FileUtils operations on real files and judges each by its return value, the state left
 * on disk and the log records. Failures of these operations come back as false with a log entry,
 * not as exceptions. The level matters: a missing path is a warning for removals and an INFO entry
 * for a directory copy, while real failures are logged as ERROR. The final test needs no disk: it
 * hands CheckLetterCase a made-up directory listing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <map>

#include "framework/io/file_utils_private.h"
#include "tests/framework/io/files/file_test_support.h"

namespace {

namespace fs = std::filesystem;
using corvane_test::FileUtilsTest;
using CorvaneFramework::FileUtils;

TEST_F(FileUtilsTest, ExistenceTestsTellFilesFromDirectories) {
  Write(P("a/file.txt"), "x");
  EXPECT_TRUE(FileUtils::IsFileExists(P("a/file.txt")));
  EXPECT_FALSE(FileUtils::IsFileExists(P("a")));
  EXPECT_FALSE(FileUtils::IsFileExists(P("a/none.txt")));
  EXPECT_TRUE(FileUtils::IsDirectoryExists(P("a")));
  EXPECT_FALSE(FileUtils::IsDirectoryExists(P("a/file.txt")));
  EXPECT_FALSE(FileUtils::IsDirectoryExists(P("a/none")));
  // A path that runs through a file is simply not a directory, with no exception.
  EXPECT_FALSE(FileUtils::IsDirectoryExists(P("a/file.txt/below")));
  // Asking about missing paths is normal use and must leave the log empty.
  EXPECT_TRUE(log_->Records().empty());
}

TEST_F(FileUtilsTest, CreateDirectoryMakesParentsAndRefusesFiles) {
  EXPECT_TRUE(FileUtils::CreateDirectory(P("x/y/z")));
  EXPECT_TRUE(fs::is_directory(P("x/y/z")));
  // An existing directory counts as success, so callers need not check first.
  EXPECT_TRUE(FileUtils::CreateDirectory(P("x/y/z")));
  Write(P("f"), "x");
  EXPECT_FALSE(FileUtils::CreateDirectory(P("f")));
  EXPECT_FALSE(FileUtils::CreateDirectory(""));
  int errors = 0;
  for (const auto& r : log_->Records()) {
    // The condition is a bool and adds 0 or 1 to the count.
    errors += r.Tag == "ERROR" && r.Log.starts_with("CreateDirectory error, path:") && r.Track.has_value();
  }
  // One for the path taken by a file and one for the empty path.
  EXPECT_EQ(errors, 2);
}

TEST_F(FileUtilsTest, GetDirFilesListsOnlyDirectFiles) {
  Write(P("d/b.txt"), "");
  Write(P("d/a.txt"), "");
  Write(P("d/sub/deep.txt"), "");
  // The files were written in the order b, a, so this also requires a sorted result. Neither the
  // folder "sub" nor the file inside it may appear.
  EXPECT_EQ(FileUtils::GetDirFiles(P("d")), (std::vector<std::string>{P("d/a.txt"), P("d/b.txt")}));
  EXPECT_TRUE(FileUtils::GetDirFiles(P("missing")).empty());
  // A path that names a file gives an empty list, just like a missing one.
  EXPECT_TRUE(FileUtils::GetDirFiles(P("d/a.txt")).empty());
}

TEST_F(FileUtilsTest, CopyDirectoryCopiesTreeAndOverwritesOnlyWhenAsked) {
  Write(P("src/one.txt"), "new1");
  Write(P("src/two.txt"), "new2");
  Write(P("src/sub/deep/three.txt"), "new3");
  Write(P("dst/one.txt"), "old1");
  // Keeping an existing file is not a failure: the call returns true and still copies everything
  // that was absent.
  EXPECT_TRUE(FileUtils::CopyDirectory(P("src"), P("dst"), false));
  EXPECT_EQ(Read(P("dst/one.txt")), "old1");
  EXPECT_EQ(Read(P("dst/two.txt")), "new2");
  EXPECT_EQ(Read(P("dst/sub/deep/three.txt")), "new3");
  EXPECT_EQ(Read(P("src/one.txt")), "new1");

  EXPECT_TRUE(FileUtils::CopyDirectory(P("src"), P("dst"), true));
  EXPECT_EQ(Read(P("dst/one.txt")), "new1");

  // The parent "fresh" does not exist either, so the copy has to create the whole destination
  // path.
  EXPECT_TRUE(FileUtils::CopyDirectory(P("src"), P("fresh/nested"), false));
  EXPECT_EQ(Read(P("fresh/nested/sub/deep/three.txt")), "new3");
}

TEST_F(FileUtilsTest, CopyDirectoryFailures) {
  EXPECT_FALSE(FileUtils::CopyDirectory(P("missing"), P("dst"), true));
  EXPECT_EQ(log_->Count("INFO", "CopyDirectory error, " + P("missing") + " is not exists"), 1);
  // The source is checked before anything is created, so a failed call leaves no empty destination
  // behind.
  EXPECT_FALSE(fs::exists(P("dst")));

  // Into itself: refused instead of copying level after level.
  Write(P("src/a.txt"), "a");
  EXPECT_FALSE(FileUtils::CopyDirectory(P("src"), P("src/inner"), true));
  EXPECT_FALSE(FileUtils::CopyDirectory(P("src"), P("src"), true));
  EXPECT_FALSE(fs::exists(P("src/inner")));

  // The destination is a file: logged as an error with both paths.
  Write(P("blocker"), "x");
  EXPECT_FALSE(FileUtils::CopyDirectory(P("src"), P("blocker"), true));
  int errors = 0;
  for (const auto& r : log_->Records()) {
    errors += r.Tag == "ERROR" && r.Log.starts_with("CopyDirectory error, src:" + P("src") + ", dest:");
  }
  // The copy into src/inner, the copy onto src itself and the one onto the file. The missing
  // source is not among them, as it was logged as INFO.
  EXPECT_EQ(errors, 3);
}

TEST_F(FileUtilsTest, CopyDirectoryThroughALinkLoopEndsWithAnError) {
  Write(P("src/a.txt"), "a");
  fs::create_directory_symlink(P("src"), P("src/loop"));
  // The link leads back to its own parent, so following it never reaches a bottom. The call has to
  // give up and return false, but what it copied before that stays.
  EXPECT_FALSE(FileUtils::CopyDirectory(P("src"), P("dst"), true));
  EXPECT_EQ(Read(P("dst/a.txt")), "a");
}

// The path being gone is what a removal is meant to achieve, so the result is true. Each method
// has its own warning text, which tells them apart in the log.
TEST_F(FileUtilsTest, RemovalsOfMissingPathsSucceedWithAWarning) {
  EXPECT_TRUE(FileUtils::RemoveFile(P("none.txt")));
  EXPECT_TRUE(FileUtils::RemoveDirectory(P("none"), true));
  EXPECT_TRUE(FileUtils::RemoveDirectoryManual(P("none")));
  EXPECT_EQ(log_->Count("WARN", "remove file error, " + P("none.txt") + " is not exists"), 1);
  EXPECT_EQ(log_->Count("WARN", "remove dir error, " + P("none") + " is not exists"), 1);
  EXPECT_EQ(log_->Count("WARN", "manual remove dir error, " + P("none") + " is not exists"), 1);
}

TEST_F(FileUtilsTest, RemoveFileAndDirectories) {
  Write(P("f.txt"), "x");
  EXPECT_TRUE(FileUtils::RemoveFile(P("f.txt")));
  EXPECT_FALSE(fs::exists(P("f.txt")));
  // A directory is not a file: nothing is removed.
  fs::create_directories(P("dir"));
  // The result is true all the same, so true alone does not prove that something was deleted.
  EXPECT_TRUE(FileUtils::RemoveFile(P("dir")));
  EXPECT_TRUE(fs::is_directory(P("dir")));

  // The directory is empty, so the non-recursive form can delete it directly.
  EXPECT_TRUE(FileUtils::RemoveDirectory(P("dir"), false));
  EXPECT_FALSE(fs::exists(P("dir")));

  Write(P("tree/a/b/c.txt"), "x");
  Write(P("tree/d.txt"), "x");
  EXPECT_TRUE(FileUtils::RemoveDirectory(P("tree"), true));
  EXPECT_FALSE(fs::exists(P("tree")));

  Write(P("manual/a/b/c.txt"), "x");
  Write(P("manual/d.txt"), "x");
  EXPECT_TRUE(FileUtils::RemoveDirectoryManual(P("manual")));
  EXPECT_FALSE(fs::exists(P("manual")));
}

TEST_F(FileUtilsTest, RenameFileReplacesInOneStepAndRefusesWhatItCannotDo) {
  // A file onto an existing one: the new bytes under the old name, the temporary name gone.
  Write(P("pointer.tmp"), "new");
  Write(P("pointer"), "old");
  EXPECT_TRUE(FileUtils::RenameFile(P("pointer.tmp"), P("pointer")));
  EXPECT_EQ(corvane_test::ReadText(P("pointer")), "new");
  EXPECT_FALSE(fs::exists(P("pointer.tmp")));
  // A folder to a free name, and onto an empty folder.
  Write(P("staging/a.txt"), "a");
  EXPECT_TRUE(FileUtils::RenameFile(P("staging"), P("ready")));
  EXPECT_EQ(corvane_test::ReadText(P("ready/a.txt")), "a");
  fs::create_directories(P("empty"));
  // Afterwards "ready" is gone and "empty" holds a.txt. The failure cases below build on this
  // state.
  EXPECT_TRUE(FileUtils::RenameFile(P("ready"), P("empty")));
  EXPECT_EQ(corvane_test::ReadText(P("empty/a.txt")), "a");
  // None of the successful renames may log anything.
  EXPECT_TRUE(log_->Records().empty());

  struct Case {
    const char* label;
    std::string src, dest;
  } cases[] = {
      {"a missing source", P("none"), P("pointer")},
      {"a folder onto a folder with files", P("empty"), P("full")},
      {"a file into a missing folder", P("pointer"), P("no/such/dir/pointer")},
      {"an empty source", "", P("pointer")},
  };
  // Must be written before the loop: a folder can replace an empty one, and this file is what
  // makes "full" refuse.
  Write(P("full/b.txt"), "b");
  for (const Case& c : cases) {
    // Empties the log so that the single record expected below belongs to this case.
    log_->Clear();
    EXPECT_FALSE(FileUtils::RenameFile(c.src, c.dest)) << c.label;
    // Stops here if the count is wrong, because the next checks read Records()[0].
    ASSERT_EQ(log_->Records().size(), 1u) << c.label;
    EXPECT_EQ(log_->Records()[0].Tag, "ERROR") << c.label;
    EXPECT_TRUE(log_->Records()[0].Log.starts_with("rename file error, src:" + c.src + ", dest:" + c.dest + ", error:"))
        << c.label << ": " << log_->Records()[0].Log;
  }
  // Nothing moved on the failures.
  EXPECT_EQ(corvane_test::ReadText(P("pointer")), "new");
  EXPECT_EQ(corvane_test::ReadText(P("empty/a.txt")), "a");
  EXPECT_EQ(corvane_test::ReadText(P("full/b.txt")), "b");
}

TEST_F(FileUtilsTest, NonRecursiveRemovalOfAFullDirectoryFallsBackToManualRemoval) {
  Write(P("full/a.txt"), "x");
  // The plain removal fails on a directory with content, and manual removal then finishes the job.
  // The call therefore returns true although the first attempt is logged as an error.
  EXPECT_TRUE(FileUtils::RemoveDirectory(P("full"), false));
  EXPECT_FALSE(fs::exists(P("full")));
  int errors = 0;
  for (const auto& r : log_->Records()) {
    errors += r.Tag == "ERROR" && r.Log.starts_with("remove dir error, path:" + P("full") + ", error:");
  }
  EXPECT_EQ(errors, 1);
}

TEST_F(FileUtilsTest, ManualRemovalRemovesLinksNotWhatTheyPointAt) {
  Write(P("outside/keep.txt"), "keep");
  Write(P("tree/a.txt"), "x");
  fs::create_directory_symlink(P("outside"), P("tree/link"));
  // The link itself must be deleted without being entered; following it would delete keep.txt
  // outside the tree.
  EXPECT_TRUE(FileUtils::RemoveDirectoryManual(P("tree")));
  EXPECT_FALSE(fs::exists(P("tree")));
  EXPECT_EQ(Read(P("outside/keep.txt")), "keep");
}

TEST_F(FileUtilsTest, ManualRemovalReportsWhatItCouldNotDelete) {
  // Root may delete entries regardless of the mode bits, so the failure could not be provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  Write(P("locked/inner/a.txt"), "x");
  Write(P("locked/b.txt"), "x");
  ::chmod(P("locked/inner").c_str(), 0500);
  // Mode 0500 lets the folder be listed but not changed, and deleting a file needs write
  // permission on its folder. EXPECT rather than ASSERT lets the test go on to restore the mode.
  EXPECT_FALSE(FileUtils::RemoveDirectoryManual(P("locked")));
  ::chmod(P("locked/inner").c_str(), 0700);
  // One folder that cannot be emptied does not stop the removal of the rest.
  EXPECT_FALSE(fs::exists(P("locked/b.txt")));
  EXPECT_TRUE(fs::exists(P("locked/inner/a.txt")));
  int errors = 0;
  for (const auto& r : log_->Records()) {
    errors += r.Tag == "ERROR" && r.Log.starts_with("manual remove dir error, path:");
  }
  // The parent cannot be deleted either while "inner" remains, so the exact number of errors is
  // left open.
  EXPECT_GE(errors, 1);
}

TEST_F(FileUtilsTest, LetterCaseCheckOnThisFileSystem) {
  Write(P("Dir/File.txt"), "x");
  EXPECT_TRUE(FileUtils::IsCorrectCasedPath(P("Dir/File.txt")));
  // A ".." in the path does not count as wrong case.
  EXPECT_TRUE(FileUtils::IsCorrectCasedPath(P("Dir/../Dir/File.txt")));
  EXPECT_TRUE(FileUtils::IsCorrectCasedPath(P("dir/file.txt")));  // not there at all on this file system
  EXPECT_TRUE(FileUtils::IsCorrectCasedPath(P("Dir")));
  // Both spellings exist side by side here; each is correctly cased.
  Write(P("Dir/file.txt"), "y");
  EXPECT_TRUE(FileUtils::IsCorrectCasedPath(P("Dir/file.txt")));
  EXPECT_TRUE(FileUtils::IsCorrectCasedPath(P("Dir/File.txt")));
}

// Device storage matches names without regard to case, so there a wrongly cased path opens the file; the
// walk must see it. This file system cannot do that, so the listing of such a volume is given directly.
TEST(FileUtilsLetterCaseWalk, CaseInsensitiveVolume) {
  // Keyed by the lower-case directory path: the volume finds a directory however it is spelled.
  const std::map<std::string, std::vector<std::string>> volume = {
      {"/", {"sdcard"}},
      {"/sdcard", {"Game", "other"}},
      {"/sdcard/game", {"Res", "readme.txt"}},
      {"/sdcard/game/res", {"Icon.png"}},
  };
  // Finds a directory in any spelling but returns the names in their stored case, which is the
  // difference the walk must notice. An unknown directory gives nullopt, not an empty list.
  auto list = [&](const std::string& dir) -> std::optional<std::vector<std::string>> {
    std::string key = dir;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = volume.find(key);
    if (it == volume.end()) return std::nullopt;
    return it->second;
  };
  struct Case {
    const char* path;
    bool correct;
  } cases[] = {
      {"/sdcard/Game/Res/Icon.png", true},  {"/sdcard/Game/Res/icon.png", false},
      {"/sdcard/game/Res/Icon.png", false}, {"/SDCARD/Game/Res/Icon.png", false},
      {"/sdcard/Game/readme.txt", true},    {"/sdcard/Game/Res/Unknown.png", true},
      {"/elsewhere/x.png", true},           {"/sdcard/Game/Res/Icon.png/", true},
  };
  // A path is wrong only if a name matches when case is ignored but not exactly: "game" against
  // the stored "Game" gives false. "Unknown.png" and "/elsewhere" match no name in any case, so
  // they count as correct, and a slash at the end changes nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(CorvaneFramework::file_utils_detail::CheckLetterCase(c.path, list), c.correct) << c.path;
  }
}

}  // namespace
