// Timer tasks given as script functions: called, failures logged, and their references released.
#include <gtest/gtest.h>

#include "bridge/lua_state.h"
#include "framework/core/timer_manager.h"
#include "tests/framework/core/tasks/engine_fixture.h"
#include "tests/framework/core/tasks/log_capture.h"

namespace tasks_test {
namespace {

using CorvaneFramework::TimerManager;

class TimerScript : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    auto* host = engine::SceneObject::Create("TimerHost");
    host->SetActive(false);  // only the test's runs count
    timer = host->AddComponent<TimerManager>();
    state.DoString(
        "fired = 0\nfunction tick() fired = fired + 1 end\nfunction broken() error('no such card') end",
        "@timer.lua");
  }
  double Fired() { return state.GetGlobal("fired").Number(); }
  // A function reachable only through the returned reference; its upvalue reports its collection.
  bridge::LuaFunction WatchedFunction() {
    state.DoString(
        "collected = false\n"
        "local sentinel = newproxy(true)\n"
        "getmetatable(sentinel).__gc = function() collected = true end\n"
        "held = function() local _ = sentinel end");
    bridge::LuaFunction held = state.GetFunction("held");
    state.DoString("held = nil");
    return held;
  }
  // Whether the watched function is gone once Lua has collected all it can.
  bool CollectedAfterGc() {
    state.DoString("collectgarbage() collectgarbage()");
    return state.GetGlobal("collected").Truthy();
  }

  bridge::LuaState state;
  TimerManager* timer = nullptr;
};

TEST_F(TimerScript, ScriptFunctionsRunAsOneShotAndRepeatingTasks) {
  timer->AddTask(state.GetFunction("tick"), 1);
  timer->AddRepeatTask(state.GetFunction("tick"), 2);
  for (int run = 0; run < 4; ++run) timer->Run();
  EXPECT_EQ(Fired(), 3);  // once, plus the repeats at runs 2 and 4
}

TEST_F(TimerScript, AScriptErrorIsLoggedWithItsMessage) {
  LogCapture log;
  timer->AddTask(state.GetFunction("broken"), 1);
  timer->AddTask(state.GetFunction("tick"), 1);
  timer->Run();
  EXPECT_EQ(Fired(), 1);
  auto errors = log.Find("ERROR", "execute task error");
  ASSERT_EQ(errors.size(), 1u);
  ASSERT_TRUE(errors[0].Track.has_value());
  EXPECT_NE(errors[0].Track->find("timer.lua:3: no such card"), std::string::npos) << *errors[0].Track;
}

TEST_F(TimerScript, ATaskReleasesItsFunctionWhenItLeavesTheMap) {
  bridge::LuaFunction held = WatchedFunction();
  int oneShot = timer->AddTask(std::move(held), 1);
  EXPECT_FALSE(CollectedAfterGc());
  timer->Run();  // fires
  timer->Run();  // leaves the map
  EXPECT_EQ(timer->GetTask(oneShot), nullptr);
  EXPECT_TRUE(CollectedAfterGc());
}

TEST_F(TimerScript, DestroyingTheManagerReleasesThePendingFunctions) {
  bridge::LuaFunction held = WatchedFunction();
  timer->AddRepeatTask(std::move(held), 5);
  engine::Object::Destroy(&timer->Owner());
  Step(1);
  EXPECT_TRUE(CollectedAfterGc());
}

TEST_F(TimerScript, AFunctionOfAClosedStateIsNotCalled) {
  LogCapture log;
  timer->AddTask(state.GetFunction("tick"), 1);
  state.Close();
  timer->Run();
  EXPECT_TRUE(log.Find("ERROR", "execute task error").empty());
}

}  // namespace
}  // namespace tasks_test
