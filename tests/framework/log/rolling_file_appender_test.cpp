/*
 * Drives a RollingFileAppender against real files in a temporary folder and reads those files back
 * to see what was written. Make builds an appender whose start callback either refuses or runs the
 * writer on a thread of the fixture, so tests can choose when writing begins. Tests that compare
 * whole files call Close first, because records may still be waiting in memory until then. The
 * cases cover start-up, cleaning, ordering, rollover and recovery from a failed write.
 */
#include "framework/log/rolling_file_appender.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/log/log_test_files.h"

namespace CorvaneFramework {
namespace {

// Starts the writer on a plain thread when allowed to, the way the task manager would, and joins it at
// the end of the test.
class RollingFileAppenderTest : public testing::LogDirTest {
 protected:
  // Close has to come before the joins, since a join returns only when Run has ended. The base
  // class goes last because it removes the folder that holds the log.
  void TearDown() override {
    if (appender_) appender_->Close();
    for (auto& thread : threads_) thread.join();
    appender_.reset();
    testing::LogDirTest::TearDown();
  }

  std::shared_ptr<RollingFileAppender> Make(std::uintmax_t maxFileSize = RollingFileAppender::kMaxFileSize,
                                            bool cleanFiles = false) {
    // A second Make in one test reuses the same game.log, so the earlier appender is closed first.
    // Its thread stays in threads_ and is joined in TearDown.
    if (appender_) appender_->Close();
    RollingFileAppender::Options options;
    options.logRootPath = (dir_ / "Log").string();
    options.cleanFiles = cleanFiles;
    options.maxFileSize = maxFileSize;
    // Returning false tells the appender that no writer runs yet. The attempt is counted before
    // that check, so refused starts count too.
    options.startThread = [this](RollingFileAppender& appender) {
      ++startAttempts_;
      if (!managerExists_) return false;
      // The thread holds its own shared pointer, so the appender outlives Run even if the fixture
      // lets go of it. This needs an object already owned by a shared_ptr, which is why the
      // appender is made through Create.
      auto self = std::static_pointer_cast<RollingFileAppender>(appender.shared_from_this());
      threads_.emplace_back([this, self] {
        // As the task manager does, a failure that escapes Run ends only this thread.
        try {
          self->Run();
        } catch (const std::exception&) {
          ++runFailures_;
        }
      });
      return true;
    };
    appender_ = RollingFileAppender::Create(std::move(options));
    return appender_;
  }

  std::filesystem::path game() const { return dir_ / "Log" / "game.log"; }

  std::atomic<bool> managerExists_{true};
  std::atomic<int> startAttempts_{0};
  std::atomic<int> runFailures_{0};
  std::vector<std::thread> threads_;
  std::shared_ptr<RollingFileAppender> appender_;
};

TEST_F(RollingFileAppenderTest, CreatesTheFolderAndANewEmptyLogEachStart) {
  Make();
  EXPECT_EQ(appender_->filePath(), game().string());
  appender_->Log(LogData("first run", "INFO"));
  appender_->Close();
  EXPECT_EQ(testing::ReadLogLines(game()).size(), 1u);

  Make();
  // The second start empties the file: the record of the first run is gone and only the byte-order
  // mark is left.
  EXPECT_EQ(testing::ReadText(game()), testing::kBom);
}

TEST_F(RollingFileAppenderTest, CleanFilesRemovesOtherLogsButNeverGameLog) {
  std::filesystem::create_directories(dir_ / "Log");
  for (const char* name : {"game.log", "old.log", "x.log.1", "notes.txt", "game.log.bak"}) {
    testing::WriteFile(dir_ / "Log" / name, "x");
  }
  Make(RollingFileAppender::kMaxFileSize, /*cleanFiles=*/true);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "Log")) {
    left.insert(entry.path().filename().string());
  }
  // The extension alone does not decide: x.log.1 is removed, while game.log.bak stays along with
  // notes.txt.
  EXPECT_EQ(left, (std::set<std::string>{"game.log", "notes.txt", "game.log.bak"}));

  // Without cleaning nothing else is touched.
  testing::WriteFile(dir_ / "Log" / "old.log", "x");
  Make();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Log" / "old.log"));
}

TEST_F(RollingFileAppenderTest, ALogFolderThatCannotBeCreatedFailsConstruction) {
  // A regular file already has the folder's name, so the directory cannot be made.
  testing::WriteFile(dir_ / "Log", "a file where the folder should be");
  RollingFileAppender::Options options;
  options.logRootPath = (dir_ / "Log").string();
  options.startThread = [](RollingFileAppender&) { return false; };
  EXPECT_THROW(RollingFileAppender::Create(options), std::exception);
}

TEST_F(RollingFileAppenderTest, RecordsBeforeTheWriterCanStartWaitAndAreWrittenInOrder) {
  managerExists_ = false;
  Make();
  appender_->Log(LogData("early one", "INFO"));
  appender_->Log(LogData("early two", "WARN", "with a track"));
  EXPECT_TRUE(threads_.empty());
  // The two early records are held in memory; the file has nothing but its byte-order mark.
  EXPECT_EQ(testing::ReadText(game()), testing::kBom);
  // Every record retries the start.
  EXPECT_EQ(startAttempts_.load(), 3);

  managerExists_ = true;
  appender_->Log(LogData("first after", "INFO"));
  EXPECT_EQ(threads_.size(), 1u);
  appender_->Log(LogData("second after", "ERROR"));
  // Create made the first attempt, the two early records the second and third, and "first after"
  // the fourth, which succeeded. A running writer is not started again, so "second after" adds
  // none.
  EXPECT_EQ(startAttempts_.load(), 4);
  appender_->Close();

  const auto lines = testing::ReadLogLines(game());
  // Four records give five lines, because the track of "early two" takes a line of its own.
  ASSERT_EQ(lines.size(), 5u);
  testing::ExpectRecordLine(lines[0], "INFO", "early one");
  testing::ExpectRecordLine(lines[1], "WARN", "early two");
  EXPECT_EQ(lines[2], "with a track");
  testing::ExpectRecordLine(lines[3], "INFO", "first after");
  testing::ExpectRecordLine(lines[4], "ERROR", "second after");
}

TEST_F(RollingFileAppenderTest, CloseWritesEverythingHandedInAndDropsLaterRecords) {
  Make();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 5000;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i)
        appender_->Log(LogData(std::to_string(t) + ":" + std::to_string(i), "INFO"));
    });
  }
  for (auto& producer : producers) producer.join();
  appender_->Close();
  appender_->Log(LogData("after close", "INFO"));
  appender_->Close();  // a second close is harmless

  const auto lines = testing::ReadLogLines(game());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread));
  // next[t] is the number expected from producer t. Lines of different producers may mix freely,
  // but after "2:7" the next line that starts with "2:" must be "2:8".
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    ASSERT_TRUE(testing::IsTimePrefix(line)) << line;
    const std::string log = line.substr(line.rfind('#') + 1);
    const int t = std::stoi(log.substr(0, log.find(':')));
    // Each producer's records keep their order.
    EXPECT_EQ(std::stoi(log.substr(log.find(':') + 1)), next[t]++);
  }
}

TEST_F(RollingFileAppenderTest, CloseBeforeTheWriterStartedWritesWhatWaited) {
  managerExists_ = false;
  Make();
  appender_->Log(LogData("waited", "INFO"));
  // No thread ever ran here, so Close itself has to write the waiting record.
  appender_->Close();
  const auto lines = testing::ReadLogLines(game());
  ASSERT_EQ(lines.size(), 1u);
  testing::ExpectRecordLine(lines[0], "INFO", "waited");
}

TEST_F(RollingFileAppenderTest, RollsOverAtTheLimitWithoutLosingTheTail) {
  Make(/*maxFileSize=*/4096);
  // A line such as "record 1999" takes 41 bytes with its stamp, tag and line end, so 2000 records
  // come to many times the 4096-byte limit.
  for (int i = 0; i < 2000; ++i) appender_->Log(LogData("record " + std::to_string(i), "INFO"));
  appender_->Close();
  const auto backup = dir_ / "Log" / LogFile::kBackupFileName;
  ASSERT_TRUE(std::filesystem::exists(backup));
  // The backup holds the older records, so it must come first for the numbers to run on into the
  // current file.
  auto lines = testing::ReadLogLines(backup);
  const auto current = testing::ReadLogLines(game());
  lines.insert(lines.end(), current.begin(), current.end());
  ASSERT_FALSE(lines.empty());
  // The backup and the current file hold the last records, in order, up to the very last one.
  const int first = std::stoi(lines.front().substr(lines.front().rfind(' ') + 1));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    testing::ExpectRecordLine(lines[i], "INFO", "record " + std::to_string(first + static_cast<int>(i)));
  }
  // Ties the end to record 1999: if first were 1900, there would have to be exactly 100 lines.
  EXPECT_EQ(first + static_cast<int>(lines.size()), 2000);
}

TEST_F(RollingFileAppenderTest, AFileThatStopsGrowingIsWrittenAgainOnceItCan) {
  // Files of this process may not grow past a few bytes: the next batch fails to write.
  RollingFileAppender::Options options;
  options.logRootPath = (dir_ / "Log").string();
  options.retryInterval = std::chrono::milliseconds(10);
  std::vector<std::string> reports;
  std::mutex reportsLock;
  // The callback refers to locals of this test body, which are gone by the time TearDown runs, so
  // the appender is closed before the body ends. The lock is there because a report may come from
  // the writer thread or from the thread that logs.
  options.report = [&](const std::string& text) {
    std::lock_guard lock(reportsLock);
    reports.push_back(text);
  };
  options.startThread = [this](RollingFileAppender& appender) {
    auto self = std::static_pointer_cast<RollingFileAppender>(appender.shared_from_this());
    // Nothing catches here, unlike in Make: an exception that left Run would end the whole
    // process, so Run must deal with the write failure itself.
    threads_.emplace_back([self] { self->Run(); });
    return true;
  };
  appender_ = RollingFileAppender::Create(std::move(options));
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process when a file would pass the limit. Ignored, it lets the
  // write fail with an error that the appender can handle.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = previous;
  // Only the soft limit is lowered, so it can be raised again without special rights. The
  // 200-character record cannot fit into 64 bytes.
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  appender_->Log(LogData(std::string(200, 'x'), "INFO"));
  // An error record is written (or kept) before Log returns, so the failure is known here.
  appender_->Log(LogData("while full", "ERROR"));
  // The limit and the signal handler belong to the whole process, so both are put back before the
  // remaining records are logged.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  for (int i = 0; i < 100; ++i) appender_->Log(LogData("after the failure " + std::to_string(i), "INFO"));
  appender_->Close();

  // Nothing was lost, the file holds whole records only, and the failure was told once.
  const auto lines = testing::ReadLogLines(game());
  // One resume notice, the two records kept during the failure and the 100 later ones make 103.
  // The notice comes before the records that were kept.
  ASSERT_EQ(lines.size(), 103u);
  testing::ExpectRecordLine(lines[0], "WARN", "log writing resumed after a write failure; 0 record(s) dropped");
  testing::ExpectRecordLine(lines[1], "INFO", std::string(200, 'x'));
  testing::ExpectRecordLine(lines[2], "ERROR", "while full");
  testing::ExpectRecordLine(lines[102], "INFO", "after the failure 99");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("write failed for '" + game().string() + "'"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace CorvaneFramework
