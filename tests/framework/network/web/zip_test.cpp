// Zip extraction and compression on real archives and real folders.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/io/zip_file.h"
#include "framework/io/zip_util.h"
#include "tests/framework/network/web/web_fixture.h"
#include "tests/framework/network/web/zip_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace CorvaneFramework;
using corvane_test::ReadText;
using corvane_test::WriteText;
using web_test::Entries;
using web_test::MakeZip;

// What one extraction left behind. `calls` counts every callback, `nonZeroCalls` just those that
// saw a status other than 0, which is how Extract recognises the end.
struct Result {
  int status = 0;
  std::string error;
  float progress = 0;
  int calls = 0;
  int nonZeroCalls = 0;
};

// Starts an extraction, pumps until a callback sees a final status, then copies the task's state.
// A run that never ends fails the PumpUntil expectation here, and the caller still gets a Result.
Result Extract(const fs::path& archive, const fs::path& out) {
  auto result = std::make_shared<Result>();
  std::shared_ptr<ZipFile> task;
  // The callback reads the status through `task`, which is assigned when UnCompress returns, so
  // its first run has to come later than that.
  task = ZipUtil::UnCompress(archive.string(), out.string(), [result, &task] {
    ++result->calls;
    if (task->Status() != 0) ++result->nonZeroCalls;
  });
  EXPECT_TRUE(web_test::PumpUntil([&] { return result->nonZeroCalls > 0; }));
  // The counters are read after settling, so a second final callback arriving in the meantime
  // would show up in `nonZeroCalls`.
  web_test::SettleTasks();
  result->status = task->Status();
  result->error = task->Error();
  result->progress = task->Progress();
  return *result;
}

class ZipTest : public ::testing::Test {
 protected:
  corvane_test::TempDir dir_{"zip-test"};
  fs::path Out() const { return dir_ / "out" / "update"; }
};

TEST_F(ZipTest, FoldersAndFilesInArchiveOrder) {
  // "d/" comes before "d/a.txt" because extraction does not create missing parents; see the "no
  // folder entry" case in BrokenArchivesFail.
  MakeZip(dir_ / "a.zip", {{"d/", ""}, {"d/a.txt", "hello"}, {"top.txt", "top"}, {"d/e/", ""}});
  const Result r = Extract(dir_ / "a.zip", Out());
  EXPECT_EQ(r.status, 1) << r.error;
  EXPECT_EQ(r.progress, 1.0f);
  EXPECT_EQ(r.nonZeroCalls, 1);
  EXPECT_EQ(ReadText(Out() / "d" / "a.txt"), "hello");
  EXPECT_EQ(ReadText(Out() / "top.txt"), "top");
  EXPECT_TRUE(fs::is_directory(Out() / "d" / "e"));

  // A second run overwrites every file.
  WriteText(Out() / "d" / "a.txt", "changed by hand, and longer");
  // The edited text is longer than "hello", so overwriting without truncating would leave its tail
  // behind and fail the next check.
  EXPECT_EQ(Extract(dir_ / "a.zip", Out()).status, 1);
  EXPECT_EQ(ReadText(Out() / "d" / "a.txt"), "hello");
}

TEST_F(ZipTest, EmptyArchiveSucceeds) {
  MakeZip(dir_ / "empty.zip", {});
  // libzip writes no file for an archive without entries; write the bare end record ourselves.
  if (!fs::exists(dir_ / "empty.zip")) {
    // The record is 22 bytes: a 4-byte signature and 18 zero bytes, which stand for no entries and
    // no comment.
    const std::string end = std::string("PK\x05\x06") + std::string(18, '\0');
    WriteText(dir_ / "empty.zip", end);
  }
  const Result r = Extract(dir_ / "empty.zip", Out());
  EXPECT_EQ(r.status, 1) << r.error;
  // Progress has to end at 1 even when there is no entry to count.
  EXPECT_EQ(r.progress, 1.0f);
}

// Each case extracts one archive whose offending entry must stop the run with an error naming
// exactly that entry. The checks after the loop then look at the places the entries aimed for.
TEST_F(ZipTest, NothingIsWrittenOutsideTheOutputFolder) {
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(Out());
  // By its text alone "link/evil.txt" stays inside the output folder; it leaves only once the link
  // is resolved, so comparing names is not enough.
  fs::create_directory_symlink(dir_ / "elsewhere", Out() / "link");
  struct Case {
    const char* name;
    Entries entries;
    std::string entry;
  } cases[] = {
      {"climbs with ..", {{"../evil.txt", "x"}}, "../evil.txt"},
      {"absolute", {{"/tmp/evil.txt", "x"}}, "/tmp/evil.txt"},
      {"climbs from inside", {{"a/", ""}, {"a/../../evil.txt", "x"}}, "a/../../evil.txt"},
      {"through a linked folder", {{"link/evil.txt", "x"}}, "link/evil.txt"},
      {"a linked folder's folder", {{"link/sub/", ""}}, "link/sub/"},
  };
  for (const Case& c : cases) {
    MakeZip(dir_ / "bad.zip", c.entries);
    const Result r = Extract(dir_ / "bad.zip", Out());
    EXPECT_EQ(r.status, -1) << c.name;
    EXPECT_EQ(r.error, "UnCompress failed for '" + c.entry + "': entry lies outside the output directory")
        << c.name;
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
  // Out() is out/update, so "../evil.txt" would land in out. "a/../../evil.txt" ends there too: up
  // from a to update, then up to out.
  EXPECT_FALSE(fs::exists(dir_ / "out" / "evil.txt"));
  // Another program may own a file of this name, so its existence counts only together with the
  // contents "x".
  EXPECT_FALSE(fs::exists("/tmp/evil.txt") && ReadText("/tmp/evil.txt") == "x");
}

// The link sits at the file's own path, not in a parent folder as in the test above, and here
// extraction succeeds: the link gives way to a regular file and its target keeps its text.
TEST_F(ZipTest, AnExistingLinkAtATargetIsReplacedNotFollowed) {
  fs::create_directories(Out());
  WriteText(dir_ / "victim.txt", "keep");
  fs::create_symlink(dir_ / "victim.txt", Out() / "a.txt");
  MakeZip(dir_ / "a.zip", {{"a.txt", "new"}});
  EXPECT_EQ(Extract(dir_ / "a.zip", Out()).status, 1);
  EXPECT_EQ(ReadText(dir_ / "victim.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(Out() / "a.txt"));
  EXPECT_EQ(ReadText(Out() / "a.txt"), "new");
}

TEST_F(ZipTest, BrokenArchivesFail) {
  MakeZip(dir_ / "good.zip", {{"a.txt", "hello hello hello"}});
  const std::string good = ReadText(dir_ / "good.zip");
  // A flipped byte in the stored data: the entry's CRC no longer matches.
  std::string badCrc = good;
  // The name "a.txt" precedes the data and the data is stored, so the first match is the contents.
  // They become "jello hello hello" with the length unchanged, which leaves the CRC as the check
  // that notices.
  badCrc[badCrc.find("hello")] = 'j';
  WriteText(dir_ / "crc.zip", badCrc);
  WriteText(dir_ / "zero.zip", "");
  // A zip's directory and end record sit at its tail, so the first half has neither.
  WriteText(dir_ / "cut.zip", good.substr(0, good.size() / 2));
  WriteText(dir_ / "text.zip", "this is not an archive at all");
  // The archive has no "missing/" entry, so the file's parent folder does not exist when it is to
  // be written.
  MakeZip(dir_ / "noparent.zip", {{"missing/a.txt", "x"}});
  // Unreadable archives share one message without a path, a failing entry is named by its entry
  // name, and an absent archive by its full path. The empty path has a message of its own.
  struct Case {
    const char* name;
    fs::path archive;
    std::string error;
  } cases[] = {
      {"bad CRC", dir_ / "crc.zip", "UnCompress failed for 'a.txt': CRC error"},
      {"0 bytes", dir_ / "zero.zip", "not standard zip file"},
      {"truncated", dir_ / "cut.zip", "not standard zip file"},
      {"not a zip", dir_ / "text.zip", "not standard zip file"},
      {"missing archive", dir_ / "none.zip",
       "UnCompress failed for '" + (dir_ / "none.zip").string() + "': No such file or directory"},
      {"empty path", "", "no such file"},
      {"no folder entry", dir_ / "noparent.zip",
       "UnCompress failed for 'missing/a.txt': No such file or directory"},
  };
  for (const Case& c : cases) {
    const Result r = Extract(c.archive, Out());
    EXPECT_EQ(r.status, -1) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
}

TEST_F(ZipTest, ClosedTaskEndsAsStoppedNotDone) {
  MakeZip(dir_ / "a.zip", {{"a.txt", "1"}, {"b.txt", "2"}});
  // The task is driven by hand with no callback, so Run must also cope with a null one.
  auto task = std::make_shared<ZipFile>((dir_ / "a.zip").string(), Out().string(), nullptr);
  // Closing comes before Run, so the task is already stopped when its work would begin; the error
  // then names the archive rather than an entry.
  task->Close();
  task->Run();
  EXPECT_EQ(task->Status(), -1);
  EXPECT_EQ(task->Error(), "UnCompress stopped for '" + (dir_ / "a.zip").string() + "'");
  EXPECT_FALSE(fs::exists(Out() / "b.txt"));
}

// Only files directly in the folder are packed: sub/deep.txt stays out, b.meta is excluded, and
// c.META stays in because the extension match is case-sensitive. The old out.zip is not a valid
// archive and must be replaced, not opened or packed.
TEST_F(ZipTest, CompressTakesTheFolderFilesButExclusionsAndItself) {
  fs::create_directories(dir_ / "src" / "sub");
  WriteText(dir_ / "src" / "a.txt", "aaaa");
  WriteText(dir_ / "src" / "b.meta", "meta");
  WriteText(dir_ / "src" / "c.META", "caps");
  WriteText(dir_ / "src" / "sub" / "deep.txt", "deep");
  WriteText(dir_ / "src" / "out.zip", "old archive");
  ZipUtil::Compress((dir_ / "src").string(), (dir_ / "src" / "out.zip").string(),
                    std::set<std::string>{".meta"});
  int error = 0;
  zip_t* archive = zip_open((dir_ / "src" / "out.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    names.push_back(zip_get_name(archive, i, 0));
  zip_stat_t stat;
  zip_stat(archive, "a.txt", 0, &stat);
  EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
  // This closes the archive without writing. The names were copied into strings first, since
  // libzip's pointers end with the archive.
  zip_discard(archive);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "c.META"}));

  const Result r = Extract(dir_ / "src" / "out.zip", Out());
  EXPECT_EQ(r.status, 1) << r.error;
  EXPECT_EQ(ReadText(Out() / "a.txt"), "aaaa");

  // A missing source folder is reported by an exception from the call itself, not through a task's
  // status as in extraction.
  EXPECT_THROW(ZipUtil::Compress((dir_ / "nowhere").string(), (dir_ / "x.zip").string(), std::nullopt),
               std::runtime_error);
}

}  // namespace
