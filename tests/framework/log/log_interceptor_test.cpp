// The script error interceptor and the log file writer with the real background-task manager.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bridge/lua_state.h"
#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/log/log.h"
#include "framework/log/rolling_file_appender.h"
#include "tests/framework/log/log_engine_fixture.h"
#include "tests/framework/log/log_test_files.h"

namespace CorvaneFramework {
namespace {

// Adds a Lua state and, on request, the background manager to the engine fixture. AddManager is a
// separate call, so a test can log before the manager exists: errors from that time never reach
// the script, while records for the file wait and are written later.
class LogWithManager : public testing::LogEngineTest {
 protected:
  void SetUp() override {
    testing::LogEngineTest::SetUp();
    CorvaneAppFacade::ClearManagers();
    lua_.DoString(
        "seen = {} function intercept(text) seen[#seen + 1] = text end function fail() error('bad hook') "
        "end");
  }
  void TearDown() override {
    // Managers go first, while the engine that the base class destroys still exists.
    CorvaneAppFacade::ClearManagers();
    testing::LogEngineTest::TearDown();
  }
  void AddManager() {
    engine::SceneObject::Create("GameManager");
    CorvaneAppFacade::Instance().AddManager<MultiThreadManager>(ManagerName::MultiThread);
  }
  std::vector<std::string> Seen() {
    std::vector<std::string> seen;
    const auto count = lua_.DoString("return #seen")[0].Number();
    // Lua arrays start at 1, so the loop runs from 1 up to and including the length.
    for (int i = 1; i <= static_cast<int>(count); ++i) {
      seen.push_back(lua_.DoString("return seen[" + std::to_string(i) + "]")[0].String());
    }
    return seen;
  }

  // Outlives TearDown, so the base class can remove the interceptor from the logger before the
  // state that holds the function is destroyed.
  bridge::LuaState lua_;
};

TEST_F(LogWithManager, ErrorsReachTheInterceptorOnTheMainThreadInTheNextFrame) {
  AddManager();
  Log::Instance().SetErrorLogCallFunc(lua_.GetFunction("intercept"));
  Log::warn("not an error");
  Log::error("first", "its track");
  // Joined at once, so the worker's error is queued before the engine exception, which fixes the
  // order expected below.
  std::thread([] { Log::fatalFormat("from {0}", "a worker"); }).join();
  engine_->GetConsole().Exception("nil index", "at ui.lua:9");
  EXPECT_TRUE(Seen().empty());  // nothing is called from the logging call itself

  Step();
  EXPECT_EQ(Seen(), (std::vector<std::string>{"first\nits track", "from a worker",
                                              "uncatch error, msg:nil index, type:Exception\nat ui.lua:9"}));

  // Removed: later errors are not handed to scripts.
  Log::Instance().SetErrorLogCallFunc(nullptr);
  Log::error("after removal");
  Step();
  // Still the three from before, although a frame ran after the new error.
  EXPECT_EQ(Seen().size(), 3u);
}

TEST_F(LogWithManager, NothingIsQueuedWithoutTheManager) {
  Log::Instance().SetErrorLogCallFunc(lua_.GetFunction("intercept"));
  Log::error("no manager yet");
  AddManager();
  // Two frames give a late delivery the chance to show: the error is not kept for a manager added
  // after it.
  Step(2);
  EXPECT_TRUE(Seen().empty());
  Log::error("now");
  Step();
  EXPECT_EQ(Seen(), std::vector<std::string>{"now"});
}

TEST_F(LogWithManager, AFailingInterceptorMakesOneNewErrorPerFrame) {
  AddManager();
  Log::Instance().SetErrorLogCallFunc(lua_.GetFunction("fail"));
  Log::error("trigger");
  // Drops the trigger's own record, so the first frame's count starts from zero.
  capture_->Take();
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    const auto records = capture_->Take();
    // The failure is itself logged as an error, which queues the interceptor again for the next
    // frame. One record per frame shows that the cycle neither grows nor repeats within a frame.
    ASSERT_EQ(records.size(), 1u) << "frame " << frame;
    EXPECT_EQ(records[0].Tag, "ERROR");
    EXPECT_EQ(records[0].Log, "multi thread update error");
    ASSERT_TRUE(records[0].Track.has_value());
    EXPECT_NE(records[0].Track->find("bad hook"), std::string::npos) << *records[0].Track;
  }
  Log::Instance().SetErrorLogCallFunc(nullptr);
  TakeConsole();
}

TEST_F(LogWithManager, RecordsBeforeTheManagerAreWrittenOnceItExists) {
  auto appender = RollingFileAppender::Create();
  Log::Instance().SetLogAppender(appender);
  const auto game = dir_ / "persistent" / "Log" / "game.log";
  EXPECT_EQ(appender->filePath(), game.string());

  Log::info("before the manager");
  Log::warn("also before", "with its track");
  EXPECT_EQ(MultiThreadManager::TaskCount(), 0u);
  // The file holds only the mark: both records wait in the appender until a writer runs.
  EXPECT_EQ(testing::ReadText(game), testing::kBom);

  AddManager();
  Log::info("ResManager Initialize OK!!!");
  EXPECT_EQ(MultiThreadManager::TaskCount(), 1u);
  appender->Close();  // returns once the writer has written everything handed in

  const auto lines = testing::ReadLogLines(game);
  // Three records make four lines, because the track of the second takes its own.
  ASSERT_EQ(lines.size(), 4u);
  testing::ExpectRecordLine(lines[0], "INFO", "before the manager");
  testing::ExpectRecordLine(lines[1], "WARN", "also before");
  EXPECT_EQ(lines[2], "with its track");
  testing::ExpectRecordLine(lines[3], "INFO", "ResManager Initialize OK!!!");

  Log::info("after close is dropped");
  EXPECT_EQ(testing::ReadLogLines(game).size(), 4u);
  // The logger outlives this test, so it is pointed away from the closed appender.
  Log::Instance().SetLogAppender(capture_);
}

TEST_F(LogWithManager, DestroyingTheManagerClosesTheWriterAfterItWroteEverything) {
  auto appender = RollingFileAppender::Create();
  Log::Instance().SetLogAppender(appender);
  AddManager();
  for (int i = 0; i < 1000; ++i) Log::infoFormat("line {0}", i);
  engine::Object::Destroy(engine::SceneObject::Find("GameManager"));
  Step();
  // The test never calls Close, so all 1000 lines have to be in the file once the destruction of
  // the object has gone through.
  const auto lines = testing::ReadLogLines(dir_ / "persistent" / "Log" / "game.log");
  ASSERT_EQ(lines.size(), 1000u);
  testing::ExpectRecordLine(lines.back(), "INFO", "line 999");
  Log::Instance().SetLogAppender(capture_);
}

}  // namespace
}  // namespace CorvaneFramework
