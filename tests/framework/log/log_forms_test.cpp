/*
 * Calls the logger's static forms at each level and compares what reaches the appender, in call
 * order, with a table of tag, text and track. The logger is shared by the whole program, so the
 * fixture swaps in a capturing appender and lowers the level before a test. The calls and the
 * table must stay in step, one row for each call that records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/log/log.h"
#include "tests/support/recording_appender.h"

namespace CorvaneFramework {
namespace {

// Catches what the logger hands its appender, so the record of each form can be checked.
using CaptureAppender = corvane_test::RecordingAppender;

class LogForms : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Instance().SetLogAppender(capture_);
    // At INFO the two debug calls would be dropped and the later rows would no longer line up.
    Log::Instance().SetLogLevel(Log::DEBUG);
  }
  void TearDown() override { Log::Instance().SetLogLevel(Log::INFO); }
  std::shared_ptr<CaptureAppender> capture_ = std::make_shared<CaptureAppender>();
};

TEST_F(LogForms, EveryFormBuildsItsRecord) {
  const std::runtime_error e("broken pipe");
  const std::string name = "HTTPRequest";
  Log::debug("d");
  Log::debugFormat("d {0}", 1);
  Log::info(name);
  Log::infoFormat("i {0} {1}", name, 2.5);
  Log::warn(42);
  Log::warn("w", "trace line");
  Log::warn("w", e);
  Log::warnFormat("w {0}", name);
  // The exception is taken as the track and does not use up a number, so name is still argument 0
  // and the text equals that of the call before.
  Log::warnFormat("w {0}", e, name);
  Log::warnFormatWithTrack("w {0}", "trace", name);
  Log::error("e");
  Log::error("e", std::string("t"));
  Log::error(name, e);
  Log::errorFormat("e {0}", 3);
  Log::errorFormat("e {0}", e, 3);
  Log::errorFormatWithTrack("e {0}", "t", 3);
  Log::fatal("f");
  Log::fatal("f", "t");
  Log::fatal("f", e);
  // An exception right after the format is the track, so "{0}" has no argument: the caller gets the error
  // and nothing is recorded.
  EXPECT_THROW(Log::fatalFormat("f {0}", e), FormatException);
  Log::fatalFormat("f {0}", e, 'c');
  Log::fatalFormatWithTrack("f {0}", "t", 'c');

  struct Expected {
    const char* tag;
    const char* log;
    const char* track;  // null when absent
  };
  const Expected expected[] = {
      {"DEBUG", "d", nullptr},
      {"DEBUG", "d 1", nullptr},
      {"INFO", "HTTPRequest", nullptr},
      {"INFO", "i HTTPRequest 2.5", nullptr},
      {"WARN", "42", nullptr},
      {"WARN", "w", "trace line"},
      {"WARN", "w", "broken pipe"},
      {"WARN", "w HTTPRequest", nullptr},
      {"WARN", "w HTTPRequest", "broken pipe"},
      {"WARN", "w HTTPRequest", "trace"},
      {"ERROR", "e", nullptr},
      {"ERROR", "e", "t"},
      {"ERROR", "HTTPRequest", "broken pipe"},
      {"ERROR", "e 3", nullptr},
      {"ERROR", "e 3", "broken pipe"},
      {"ERROR", "e 3", "t"},
      {"FATAL", "f", nullptr},
      {"FATAL", "f", "t"},
      {"FATAL", "f", "broken pipe"},
      {"FATAL", "f c", "broken pipe"},
      {"FATAL", "f c", "t"},
  };
  const std::vector<LogData> records = capture_->Take();
  // Stops on a mismatch, because the loop indexes the table by record number. Of the 22 calls
  // above, the one that throws leaves no record, so 21 are due.
  ASSERT_EQ(records.size(), std::size(expected));
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].Tag, expected[i].tag);
    EXPECT_EQ(records[i].Log, expected[i].log);
    // An absent track differs from an empty one, so presence is compared before the value is read.
    EXPECT_EQ(records[i].Track.has_value(), expected[i].track != nullptr);
    if (expected[i].track) {
      EXPECT_EQ(*records[i].Track, expected[i].track);
    }
  }
}

}  // namespace
}  // namespace CorvaneFramework
