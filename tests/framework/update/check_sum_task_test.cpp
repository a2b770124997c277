// The checksum task's verification over real files: the difference file's bad-input table, paths that
// would leave the update folder, signed difference files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/update/diff_file.h"
#include "framework/update/hot_update_check_sum_task.h"
#include "framework/update/update_signature.h"
#include "tests/support/files.h"
#include "tests/support/recording_appender.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework {
namespace {
namespace fs = std::filesystem;

// Runs the checksum task over small real files in a temporary folder and reads back its status,
// counts, error and log. Verify writes the difference file, then calls Run and Publish in that
// order on the test's own thread, so results can be read as soon as it returns. One table varies
// the difference file's text, another its signature, and the last test feeds the line reader
// alone. The two digests belong to the contents that the fixture writes.
constexpr const char* kOne = "5bbf5a52328e7439ae6e719dfe712200";  // "one\n"
constexpr const char* kTwo = "c193497a1a06b2c72230e6146ff47080";  // "two\n"

class CheckSumTaskTest : public ::testing::Test {
 protected:
  // dir_ is initialised from temp_, so temp_ has to stay declared before it.
  CheckSumTaskTest() : dir_(temp_.path()) {
    fs::create_directories(dir_ / "upd" / "sub");
    // A folder whose name can be listed like a file: it exists, yet the task must report it as not
    // existing.
    fs::create_directories(dir_ / "upd" / "folder");
    corvane_test::WriteText(dir_ / "upd" / "one.txt", "one\n");
    corvane_test::WriteText(dir_ / "upd" / "sub" / "two.txt", "two\n");
    // Has the same content as one.txt, so its digest would match kOne. Only the path check can
    // make the entries that climb out fail.
    corvane_test::WriteText(dir_ / "outside.txt", "one\n");
  }
  // The key is set through a static call and outlives the fixture. Left in place, it would make
  // later tests with unsigned difference files fail.
  ~CheckSumTaskTest() override { UpdateSignature::SetPublicKey(std::nullopt); }

  // Runs the verification on this thread over a difference file with `text`.
  std::shared_ptr<HotUpdateCheckSumTask> Verify(const std::string& text) {
    corvane_test::WriteText(dir_ / "diff.txt", text);
    auto task = std::make_shared<HotUpdateCheckSumTask>((dir_ / "diff.txt").string(), (dir_ / "upd").string(), nullptr);
    task->Run();
    task->Publish();
    return task;
  }
  bool Logged(const std::string& text) {
    for (const auto& r : log_.Records()) {
      if (r.Log.find(text) != std::string::npos) return true;
    }
    return false;
  }

  corvane_test::ScopedLogCapture log_{Log::DEBUG};
  corvane_test::TempDir temp_{"corvane-checksum"};
  fs::path dir_;
};

TEST_F(CheckSumTaskTest, DifferenceFilesOfEveryShape) {
  const std::string one = std::string(kOne) + " one.txt\n";
  const std::string two = std::string(kTwo) + " sub/two.txt\n";
  struct Case {
    const char* name;
    std::string text;
    // Status is 1 for success and -1 for failure. Total counts distinct listed paths, so one.txt
    // listed twice gives 1. Progress counts files that passed before the first failure: in the
    // missing file case one.txt passes, two.txt is absent, and the sound sub/two.txt after it is
    // not counted, giving 3 and 1.
    int status, total, progress;
    // Null means that the case makes no check on the log.
    const char* logged;
  } cases[] = {
      {"empty", "", 1, 0, 0, "checksum#result#True"},
      {"comments only", "# 0 files\n#x y\n", 1, 0, 0, nullptr},
      {"two files", "# 2 files\n" + one + two, 1, 2, 2, nullptr},
      {"BOM and CRLF", "\xEF\xBB\xBF" + std::string(kOne) + " one.txt\r\n", 1, 1, 1, nullptr},
      {"two spaces", std::string(kOne) + "  one.txt\n", 1, 1, 1, nullptr},
      {"three spaces skipped", std::string(kOne) + "   one.txt\n", 1, 0, 0, nullptr},
      {"tab skipped", std::string(kOne) + "\tone.txt\n", 1, 0, 0, nullptr},
      {"no final newline", std::string(kOne) + " one.txt", 1, 1, 1, nullptr},
      {"listed twice, last digest wins", std::string(kTwo) + " one.txt\n" + one, 1, 1, 1, nullptr},
      {"upper-case digest", "5BBF5A52328E7439AE6E719DFE712200 one.txt\n", -1, 1, 0, "#md5 error#"},
      {"wrong digest", std::string(kTwo) + " one.txt\n", -1, 1, 0, "#md5 error#"},
      {"missing file", one + std::string(kTwo) + " two.txt\n" + two, -1, 3, 1, "#not exists"},
      {"folder listed", std::string(kOne) + " folder\n", -1, 1, 0, "#not exists"},
      {"climbs out", std::string(kOne) + " ../outside.txt\n", -1, 1, 0, "#bad path"},
      {"absolute", std::string(kOne) + " /etc/passwd\n", -1, 1, 0, "#bad path"},
      {"climbs inside", std::string(kOne) + " sub/../../outside.txt\n", -1, 1, 0, "#bad path"},
  };
  for (const Case& c : cases) {
    // Without this, a line logged by an earlier case could satisfy the search for this one.
    log_.Clear();
    auto task = Verify(c.text);
    EXPECT_EQ(task->Status(), c.status) << c.name;
    EXPECT_EQ(task->TotalFileNum(), c.total) << c.name;
    EXPECT_EQ(task->Progress(), c.progress) << c.name;
    EXPECT_EQ(task->Error(), c.status == 1 ? "" : "checksum failed") << c.name;
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.name << " lacks " << c.logged;
    }
  }
}

TEST_F(CheckSumTaskTest, MissingInputsFailBeforeReading) {
  auto noDiff = std::make_shared<HotUpdateCheckSumTask>((dir_ / "none").string(), (dir_ / "upd").string(), nullptr);
  noDiff->Run();
  noDiff->Publish();
  EXPECT_EQ(noDiff->Error(), "no diff file");
  // An empty difference file passes on its own, as the table above shows, so the absent folder is
  // the only reason left to fail.
  corvane_test::WriteText(dir_ / "diff.txt", "");
  auto noDir = std::make_shared<HotUpdateCheckSumTask>((dir_ / "diff.txt").string(), (dir_ / "none").string(), nullptr);
  noDir->Run();
  noDir->Publish();
  EXPECT_EQ(noDir->Status(), -1);
  EXPECT_EQ(noDir->Error(), "no hotupdate dir");
}

TEST_F(CheckSumTaskTest, SignedUpdatesAreCheckedBeforeAnyHashing) {
  const fs::path key = dir_ / "key.pem";
  // The signing needs a real key file, so the test depends on an openssl command that can generate
  // ed25519 keys.
  ASSERT_EQ(corvane_test::Shell("openssl genpkey -algorithm ed25519 -out " + key.string() + " 2>/dev/null"), 0);
  const std::string text = std::string(kOne) + " one.txt\n";
  // The signature covers the exact bytes of the text. Appending a comment line, as the third case
  // does, leaves the listed files unchanged but must still be refused.
  const std::string signature = UpdateSignature::Sign({text.begin(), text.end()}, key.string());
  // From here on Verify needs a matching .sig file beside diff.txt.
  UpdateSignature::SetPublicKey(UpdateSignature::PublicKeyOf(key.string()));
  struct Case {
    const char* name;
    const char* sig;  // null: no .sig file
    std::string body;
    int status;
  } cases[] = {
      {"good signature", "good", text, 1},
      {"no signature", nullptr, text, -1},
      {"signature of other bytes", "good", text + "# more\n", -1},
      {"garbage signature", "zz", text, -1},
  };
  for (const Case& c : cases) {
    // The first case leaves a valid signature behind, which the case without one would otherwise
    // pick up.
    fs::remove(dir_ / "diff.txt.sig");
    // The word good is replaced by the real signature with a newline after it, so a trailing
    // newline must be accepted; other text is written as it stands.
    if (c.sig) corvane_test::WriteText(dir_ / "diff.txt.sig", std::string(c.sig) == "good" ? signature + "\n" : c.sig);
    log_.Clear();
    auto task = Verify(c.body);
    EXPECT_EQ(task->Status(), c.status) << c.name;
    if (c.status == -1) {
      EXPECT_EQ(task->Error(), "signature failed") << c.name;
      EXPECT_EQ(task->TotalFileNum(), 0) << c.name << ": nothing was read";
    }
  }
}

TEST(DiffFileTest, OverlongLinesAreSkippedWithoutBeingHeld) {
  // One line three times the limit, followed by a normal entry. The reader must drop the whole
  // long line and pick up again after its newline, so exactly one entry comes back.
  std::string text(DiffFileReader::kMaxLine * 3, 'x');
  text += "\n" + std::string(kOne) + " one.txt\n";
  std::istringstream in(text);
  const auto entries = DiffFileReader::Read(in);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, "one.txt");
}

}  // namespace
}  // namespace CorvaneFramework
