// What each level does with a record: appender, console echo and their order, under every LogLevel.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/log/log.h"
#include "tests/framework/log/log_engine_fixture.h"

namespace CorvaneFramework {
namespace {

using engine::MessageType;
using testing::ConsoleLine;

class LogLevels : public testing::LogEngineTest {};

TEST_F(LogLevels, RecordsAndEchoesByLevelAndSwitches) {
  // A row pairs a level and a console switch with what the five calls, debug to fatal, leave
  // behind. An error or fatal that passes the level is echoed even with the switch off. The switch
  // adds the information and warning echoes, and a debug record is not echoed even when it is
  // recorded.
  struct Case {
    int logLevel;
    bool logConsole;
    std::vector<std::string> recorded;  // tags, in call order
    std::vector<ConsoleLine> console;
  };
  const Case cases[] = {
      {Log::INFO,
       false,
       {"INFO", "WARN", "ERROR", "FATAL"},
       {{MessageType::kError, "e"}, {MessageType::kError, "f"}}},
      {Log::INFO,
       true,
       {"INFO", "WARN", "ERROR", "FATAL"},
       {{MessageType::kLog, "i"},
        {MessageType::kWarning, "w"},
        {MessageType::kError, "e"},
        {MessageType::kError, "f"}}},
      {Log::DEBUG,
       true,
       {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"},
       {{MessageType::kLog, "i"},
        {MessageType::kWarning, "w"},
        {MessageType::kError, "e"},
        {MessageType::kError, "f"}}},
      {Log::ERROR, true, {"ERROR", "FATAL"}, {{MessageType::kError, "e"}, {MessageType::kError, "f"}}},
      {Log::FATAL, true, {"FATAL"}, {{MessageType::kError, "f"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "LogLevel " << c.logLevel << ", LogConsole " << c.logConsole);
    // Both settings belong to the shared logger and last beyond a row, so each row sets them anew.
    Log::Instance().SetLogLevel(c.logLevel);
    Log::Instance().SetLogConsole(c.logConsole);
    Log::debug("d");
    Log::info("i");
    Log::warn("w");
    Log::error("e");
    Log::fatal("f");
    std::vector<std::string> tags;
    for (const LogData& record : capture_->Take()) tags.push_back(record.Tag);
    EXPECT_EQ(tags, c.recorded);
    // Taking the records and the console lines empties both lists, so a row sees just its own
    // output.
    EXPECT_EQ(TakeConsole(), c.console);
  }
}

TEST_F(LogLevels, ConsoleShowsTheTextFormWithTheTrackOnItsOwnLine) {
  Log::Instance().SetLogConsole(true);
  Log::warn("disk low", std::runtime_error("only the message, never a stack"));
  Log::errorFormatWithTrack("load {0} failed", "line 1\nline 2", "ui/login");
  Log::info("single");
  // The error's track has a line break of its own, so that single message covers three lines.
  EXPECT_EQ(TakeConsole(), (std::vector<ConsoleLine>{
                               {MessageType::kWarning, "disk low\nonly the message, never a stack"},
                               {MessageType::kError, "load ui/login failed\nline 1\nline 2"},
                               {MessageType::kLog, "single"},
                           }));
  const auto records = capture_->Take();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].ToString(), "disk low\nonly the message, never a stack");
  // Without a track, no line break is added after the text.
  EXPECT_FALSE(records[2].Track.has_value());
  EXPECT_EQ(records[2].ToString(), "single");
}

TEST_F(LogLevels, ABadFormatReachesTheCallerAndRecordsNothing) {
  Log::Instance().SetLogConsole(true);
  // The one argument fills {0} but {1} has none, and the exception leaves the log call before the
  // appender or the console gets anything.
  EXPECT_THROW(Log::infoFormat("{0} and {1}", "one"), FormatException);
  EXPECT_THROW(Log::errorFormat("{"), FormatException);
  EXPECT_THROW(Log::fatalFormatWithTrack("x {2}", "track", 1, 2), FormatException);
  // A dropped level does not format at all.
  EXPECT_NO_THROW(Log::debugFormat("{5}"));
  EXPECT_TRUE(capture_->Take().empty());
  EXPECT_TRUE(TakeConsole().empty());
}

TEST_F(LogLevels, EngineExceptionsAndAssertsBecomeUncatchErrorsAtEveryLevel) {
  // This level would drop an ordinary error, so the records below show that engine exceptions and
  // asserts bypass it.
  Log::Instance().SetLogLevel(Log::FATAL);
  Log::Instance().SetLogConsole(false);
  engine_->GetConsole().Exception("nil value", "at Main.lua:3");
  engine_->GetConsole().Assert("x > 0");
  // The engine's other messages, the logger's own echoes among them, are not taken back.
  engine_->GetConsole().Error("engine error");
  engine_->GetConsole().Warning("engine warning");
  engine_->GetConsole().Log("engine log");
  auto records = capture_->Take();
  // Of the five engine messages only the exception and the assert are recorded.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Tag, "ERROR");
  EXPECT_EQ(records[0].Log, "uncatch error, msg:nil value, type:Exception");
  EXPECT_EQ(records[0].Track, std::optional<std::string>("at Main.lua:3"));
  EXPECT_EQ(records[1].Log, "uncatch error, msg:x > 0, type:Assert");
  // Discards the engine's error, warning and log messages, which the fixture collected too, so
  // that the next check sees only the echo.
  TakeConsole();

  // With LogConsole on the record is echoed as an information message.
  Log::Instance().SetLogConsole(true);
  engine_->GetConsole().Exception("boom", "trace");
  EXPECT_EQ(
      TakeConsole(),
      (std::vector<ConsoleLine>{{MessageType::kLog, "uncatch error, msg:boom, type:Exception\ntrace"}}));
  // One record, not two: the echo goes to the console as kLog and is not read back by the logger.
  EXPECT_EQ(capture_->Take().size(), 1u);
}

TEST_F(LogLevels, FollowsANewEngineOnceItEchoes) {
  // A second engine replaces the first as the current one; the first error echoed to it links the logger
  // to its log stream.
  {
    engine::EngineConfig config;
    config.paths = {dir_ / "data2", dir_ / "data2", dir_ / "persistent2"};
    config.persistentSettings = false;
    // Lives only until the closing brace, while the first engine stays alive throughout, so the
    // logger can return to the first one afterwards.
    engine::Engine second(config);
    Log::error("to the second engine");
    second.GetConsole().Exception("in second");
    auto records = capture_->Take();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Log, "uncatch error, msg:in second, type:Exception");
    // The first engine is no longer listened to while the second is current.
    engine_->GetConsole().Exception("in first");
    EXPECT_TRUE(capture_->Take().empty());
  }
  // Back to the first engine.
  Log::error("back");
  engine_->GetConsole().Exception("in first again");
  auto records = capture_->Take();
  // The error logged after the second engine ended moved the logger back, so the exception is
  // recorded again.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Log, "uncatch error, msg:in first again, type:Exception");
  TakeConsole();
}

}  // namespace
}  // namespace CorvaneFramework
