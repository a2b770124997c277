/*
 * Exercises the log file directly, without a writer thread, and checks the clock text of its
 * lines. A batch is appended whole and only then rolled over, so complete batches move to the
 * single backup and the log starts again with just the mark. The tests read both files back to
 * follow that cycle, including a backup that cannot be replaced and files that cannot be opened or
 * written.
 */
#include "framework/log/log_file.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "tests/framework/log/log_test_files.h"

namespace CorvaneFramework {
namespace {

TEST(LogTime, TwelveHourClockWithMilliseconds) {
  struct Case {
    int hour;
    const char* expected;
  };
  const Case cases[] = {
      {14, "2024-03-05 02:07:09,042"}, {0, "2024-03-05 12:07:09,042"},  {12, "2024-03-05 12:07:09,042"},
      {1, "2024-03-05 01:07:09,042"},  {23, "2024-03-05 11:07:09,042"},
  };
  for (const Case& c : cases) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = c.hour;
    local.tm_min = 7;
    local.tm_sec = 9;
    // Hours 0 and 12 both print as 12 and nothing marks morning or afternoon, so the text alone
    // cannot tell them apart; 14 gives 02 and 23 gives 11.
    EXPECT_EQ(FormatLogTime(local, 42), c.expected) << c.hour;
  }
}

using LogFileTest = testing::LogDirTest;

TEST_F(LogFileTest, StartsEmptyWithTheMarkAndWritesPrefixedLines) {
  testing::WriteFile(dir_ / "game.log", "old run\n");
  LogFile file((dir_ / "game.log").string(), 1 << 20);
  EXPECT_EQ(testing::ReadText(dir_ / "game.log"), testing::kBom);

  file.WriteBatch({LogData("first", "INFO"), LogData("line one\nline two", "WARN", "trace a\ntrace b"),
                   LogData("", "ERROR", "")});
  const auto lines = testing::ReadLogLines(dir_ / "game.log");
  // One line for the first record, two of text and two of track for the second, and two for the
  // third make seven. Continuation lines carry no time prefix.
  ASSERT_EQ(lines.size(), 7u);
  testing::ExpectRecordLine(lines[0], "INFO", "first");
  testing::ExpectRecordLine(lines[1], "WARN", "line one");
  EXPECT_EQ(lines[2], "line two");
  EXPECT_EQ(lines[3], "trace a");
  EXPECT_EQ(lines[4], "trace b");
  testing::ExpectRecordLine(lines[5], "ERROR", "");
  // A present but empty track is still a line of its own.
  EXPECT_EQ(lines[6], "");
}

TEST_F(LogFileTest, AtTheLimitKeepsOneBackupAndStartsAgain) {
  const auto game = dir_ / "game.log";
  const auto backup = dir_ / LogFile::kBackupFileName;
  EXPECT_NE(std::string(LogFile::kBackupFileName).find(".log"), std::string::npos);
  EXPECT_EQ(std::string(LogFile::kBackupFileName).find("game.log"), std::string::npos);

  LogFile file(game.string(), 100);
  file.WriteBatch({LogData("small", "INFO")});
  EXPECT_FALSE(std::filesystem::exists(backup));
  // This batch takes the file over the limit: all of it is kept in the backup.
  file.WriteBatch({LogData(std::string(80, 'a'), "INFO"), LogData("after", "INFO")});
  // The 80 letters and the 23 characters of the time already make 103, past the limit of 100. The
  // record behind the long one goes to the backup too, since a batch is not split.
  EXPECT_EQ(testing::ReadText(game), testing::kBom);
  auto kept = testing::ReadLogLines(backup);
  ASSERT_EQ(kept.size(), 3u);
  testing::ExpectRecordLine(kept[0], "INFO", "small");
  testing::ExpectRecordLine(kept[2], "INFO", "after");

  file.WriteBatch({LogData("next", "INFO")});
  ASSERT_EQ(testing::ReadLogLines(game).size(), 1u);
  file.WriteBatch({LogData(std::string(120, 'b'), "INFO")});
  // A second roll-over replaces the older backup.
  kept = testing::ReadLogLines(backup);
  // Only the records since the last roll-over are here, the short one and the long one; those of
  // the first backup are gone for good.
  ASSERT_EQ(kept.size(), 2u);
  testing::ExpectRecordLine(kept[0], "INFO", "next");
  EXPECT_EQ(testing::ReadText(game), testing::kBom);
}

TEST_F(LogFileTest, ABackupThatCannotBeMadeKeepsTheRecordsAndIsTriedAgain) {
  const auto game = dir_ / "game.log";
  const auto backup = dir_ / LogFile::kBackupFileName;
  // A folder of the backup's name, with something in it, cannot be replaced by the file.
  std::filesystem::create_directories(backup / "keep");
  LogFile file(game.string(), 100);
  file.WriteBatch({LogData(std::string(120, 'a'), "INFO")});
  const std::string failure = file.TakeRollOverFailure();
  EXPECT_NE(failure.find("log roll-over failed for '" + backup.string() + "'"), std::string::npos) << failure;
  file.WriteBatch({LogData("still here", "INFO")});
  // Told once, not at every batch past the limit.
  EXPECT_EQ(file.TakeRollOverFailure(), "");
  // The failed roll-over left the file as it was, so the new record follows the long one.
  auto lines = testing::ReadLogLines(game);
  ASSERT_EQ(lines.size(), 2u);
  testing::ExpectRecordLine(lines[1], "INFO", "still here");

  // Once the way is clear the next batch past the limit rolls over.
  std::filesystem::remove_all(backup);
  file.WriteBatch({LogData("last", "INFO")});
  EXPECT_EQ(testing::ReadLogLines(backup).size(), 3u);
  EXPECT_EQ(testing::ReadText(game), testing::kBom);
}

TEST_F(LogFileTest, OpenAndWriteFailuresThrow) {
  EXPECT_THROW(LogFile((dir_ / "no-such-dir" / "game.log").string(), 100), std::system_error);
  if (std::filesystem::exists("/dev/full")) {
    // This device opens but refuses writes for lack of space. The constructor already writes the
    // mark, so it throws before any batch.
    EXPECT_THROW(LogFile("/dev/full", 100), std::system_error);
  }
}

}  // namespace
}  // namespace CorvaneFramework
