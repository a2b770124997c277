// What the log keeps when things go wrong: a full disk, a crash, an exit in the middle of a run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/log/rolling_file_appender.h"
#include "tests/framework/log/log_test_files.h"

namespace CorvaneFramework {
namespace {

// A disk with room for `g_room` more bytes: a write takes what fits, then fails as a full disk does.
std::atomic<long> g_room{1L << 40};
ssize_t FullDiskWrite(int fd, const void* data, std::size_t length) {
  const long room = g_room.load();
  if (room <= 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t fits = std::min<std::size_t>(length, static_cast<std::size_t>(room));
  const ssize_t written = ::write(fd, data, fits);
  if (written > 0) g_room -= written;
  return written;
}

class LogDurability : public testing::LogDirTest {
 protected:
  void TearDown() override {
    if (appender_) appender_->Close();
    for (auto& thread : threads_) thread.join();
    appender_.reset();
    g_room = 1L << 40;
    testing::LogDirTest::TearDown();
  }

  RollingFileAppender::Options Base() {
    RollingFileAppender::Options options;
    options.logRootPath = (dir_ / "Log").string();
    options.report = [this](const std::string& text) {
      std::lock_guard lock(reportsLock_);
      reports_.push_back(text);
    };
    return options;
  }
  // The writer on a thread of its own, as the task manager would run it.
  static void WithWriterThread(RollingFileAppender::Options& options, std::vector<std::thread>& threads) {
    options.startThread = [&threads](RollingFileAppender& appender) {
      auto self = std::static_pointer_cast<RollingFileAppender>(appender.shared_from_this());
      threads.emplace_back([self] { self->Run(); });
      return true;
    };
  }
  static void WithoutWriter(RollingFileAppender::Options& options) {
    options.startThread = [](RollingFileAppender&) { return false; };
  }
  std::filesystem::path game() const { return dir_ / "Log" / "game.log"; }
  std::vector<std::string> Reports() {
    std::lock_guard lock(reportsLock_);
    return reports_;
  }

  std::shared_ptr<RollingFileAppender> appender_;
  std::vector<std::thread> threads_;
  std::mutex reportsLock_;
  std::vector<std::string> reports_;
};

TEST_F(LogDurability, ErrorAndFatalRecordsAreInTheFileWhenTheCallReturns) {
  auto options = Base();
  WithoutWriter(options);  // nothing else would ever write them
  appender_ = RollingFileAppender::Create(std::move(options));
  appender_->Log(LogData("before", "INFO"));
  EXPECT_TRUE(testing::ReadLogLines(game()).empty());
  struct Case {
    const char* tag;
    const char* log;
  } cases[] = {{"ERROR", "it broke"}, {"FATAL", "it really broke"}};
  std::size_t expected = 1;
  for (const Case& c : cases) {
    appender_->Log(LogData(c.log, c.tag, "the track"));
    expected += 2;
    const auto lines = testing::ReadLogLines(game());
    ASSERT_EQ(lines.size(), expected) << c.tag;
    // Everything handed in earlier comes first.
    testing::ExpectRecordLine(lines[0], "INFO", "before");
    testing::ExpectRecordLine(lines[expected - 2], c.tag, c.log);
    EXPECT_EQ(lines[expected - 1], "the track");
  }
}

TEST_F(LogDurability, AFullDiskLeavesWholeRecordsAndTellsWhatWasDroppedWhenSpaceReturns) {
  auto options = Base();
  WithoutWriter(options);  // Flush stands in for the writer's rounds, so the test decides when it retries
  options.write = &FullDiskWrite;
  options.retryInterval = std::chrono::hours(1);  // only a forced retry writes again
  options.backlogLimit = 10 * (64 + 4 + 10);      // about ten records of "record NN" fit
  appender_ = RollingFileAppender::Create(std::move(options));

  // Room for one and a half records: the second must not be left torn.
  const std::string first = "record 00";
  g_room = 24 + 6 + static_cast<long>(first.size()) + 1 + 15;
  appender_->Log(LogData(first, "INFO"));
  appender_->Log(LogData("record 01", "INFO"));
  appender_->Log(LogData("record 02", "INFO"));
  appender_->Log(LogData("now failing", "ERROR"));  // written at once: meets the full disk
  std::string text = testing::ReadText(game());
  EXPECT_EQ(text.back(), '\n');
  auto lines = testing::ReadLogLines(game());
  ASSERT_EQ(lines.size(), 1u) << text;
  testing::ExpectRecordLine(lines[0], "INFO", first);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("write failed for '" + game().string() + "'"), std::string::npos);

  // While the disk stays full, later records wait in the bounded backlog and the oldest go.
  for (int i = 3; i < 40; ++i) appender_->Log(LogData("record " + std::to_string(i), "INFO"));
  appender_->Flush();
  EXPECT_EQ(testing::ReadLogLines(game()).size(), 1u);
  const std::uint64_t dropped = appender_->droppedRecords();
  EXPECT_GT(dropped, 0u);

  // Space again: the count comes first, then the newest records in order, and no second report.
  g_room = 1L << 40;
  appender_->Flush();
  lines = testing::ReadLogLines(game());
  ASSERT_GE(lines.size(), 3u);
  testing::ExpectRecordLine(
      lines[1], "WARN",
      "log writing resumed after a write failure; " + std::to_string(dropped) + " record(s) dropped");
  testing::ExpectRecordLine(lines.back(), "INFO", "record 39");
  // 3 lines written before (1 kept) and the records 01, 02, "now failing", 03..39 = 40 handed in after it.
  EXPECT_EQ(lines.size() - 2 + dropped, 40u);
  EXPECT_EQ(appender_->droppedRecords(), 0u);
  EXPECT_EQ(Reports().size(), 1u);
  for (const std::string& line : lines) EXPECT_TRUE(testing::IsTimePrefix(line)) << line;
}

TEST_F(LogDurability, TheWriterRetriesByItselfAboutOnceAnInterval) {
  auto options = Base();
  WithWriterThread(options, threads_);
  options.write = &FullDiskWrite;
  options.retryInterval = std::chrono::milliseconds(5);
  appender_ = RollingFileAppender::Create(std::move(options));
  g_room = 0;
  appender_->Log(LogData("lost for now", "ERROR"));
  g_room = 1L << 40;
  // No new record and no close: only the writer's own retry can bring it to the file.
  for (int i = 0; i < 2000 && testing::ReadLogLines(game()).size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto lines = testing::ReadLogLines(game());
  ASSERT_EQ(lines.size(), 2u);
  testing::ExpectRecordLine(lines[1], "ERROR", "lost for now");
}

// Runs `body` in a child process and gives back how it ended.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(LogDurability, ACrashWritesTheRecordsStillQueued) {
  struct Case {
    const char* name;
    void (*crash)();
  } cases[] = {
  // The sanitizers take segmentation faults for themselves and report them; an abort is left to us.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    {"a fault", [] { *static_cast<volatile int*>(nullptr) = 1; }},
    {"a raised signal", [] { std::raise(SIGSEGV); }},
#endif
    {"an abort", [] { std::abort(); }},
  };
  for (const Case& c : cases) {
    const int status = InChild([&] {
      auto options = Base();
      WithoutWriter(options);
      options.drainAtExit = true;
      auto appender = RollingFileAppender::Create(std::move(options));
      appender->Log(LogData("queued one", "INFO"));
      appender->Log(LogData("queued two", "WARN", "its track"));
      c.crash();
    });
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    const auto lines = testing::ReadLogLines(game());
    ASSERT_EQ(lines.size(), 3u) << c.name;
    testing::ExpectRecordLine(lines[0], "INFO", "queued one");
    testing::ExpectRecordLine(lines[1], "WARN", "queued two");
    EXPECT_EQ(lines[2], "its track");
  }
}

TEST_F(LogDurability, ExitInTheMiddleOfARunDrainsTheWriter) {
  constexpr int kRecords = 5000;
  const int status = InChild([&] {
    auto options = Base();
    std::vector<std::thread>* threads = new std::vector<std::thread>();  // still running at exit
    WithWriterThread(options, *threads);
    options.drainAtExit = true;
    auto* appender =
        new std::shared_ptr<RollingFileAppender>(RollingFileAppender::Create(std::move(options)));
    for (int i = 0; i < kRecords; ++i) (*appender)->Log(LogData("record " + std::to_string(i), "INFO"));
    std::exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const auto lines = testing::ReadLogLines(game());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRecords));
  testing::ExpectRecordLine(lines.back(), "INFO", "record " + std::to_string(kRecords - 1));
}

}  // namespace
}  // namespace CorvaneFramework
