/*
 * Runs a Lua client host inside a live engine and checks its life from creation to shutdown.
 * Adding the client component to a scene object builds the Lua state, OnLoadFinished then runs the
 * support script and Main.lua, and Step moves frames on so that frame events and routines fire.
 * Script sources come from an in-memory map. Results are read back through Lua globals, the names
 * asked of the loader and the messages the engine fixture collected.
 */
#include <gtest/gtest.h>

#include "bridge/lua_client.h"
#include "bridge/lua_looper.h"
#include "bridge/support_script.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/bridge/engine_fixture.h"
#include "tests/bridge/map_loader.h"
#include "tests/support/files.h"

namespace {

using bridge_test::EngineLuaTest;
using bridge_test::MapLoader;

// Reads the script from disk at test time, so the tests run the current source and can compare the
// built-in copy with it.
std::string SupportScriptFromSource() {
  return corvane_test::ReadText(BRIDGE_SUPPORT_SCRIPT);
}

// A client host as the Lua manager uses it: its own loader, the default steps otherwise.
class TestClient : public bridge::LuaClient {
 public:
  explicit TestClient(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  // Borrowed: InitLoader hands the loader itself to the base class, so this pointer is good only
  // while that owner keeps it.
  MapLoader* loader = nullptr;
  std::vector<std::string> steps;

 protected:
  std::unique_ptr<bridge::ScriptLoader> InitLoader() override {
    // The raw pointer has to be taken before the return, which moves ownership out of this class.
    auto owned = std::make_unique<MapLoader>();
    owned->files = files_;
    loader = owned.get();
    steps.push_back("InitLoader");
    return owned;
  }
  void OpenLibs() override {
    steps.push_back("OpenLibs");
    LuaClient::OpenLibs();
  }
  void Bind(bridge::Binder& binder) override {
    steps.push_back("Bind");
    // Ping returns 1, which the creation test adds into its sum to show that this binding was
    // registered.
    binder.StaticClass("Test.Probe").Function("Ping", []() { return 1; });
  }
  // Records the step without calling the base, so the tests start the scripts themselves through
  // OnLoadFinished.
  void LoadLuaFiles() override { steps.push_back("LoadLuaFiles"); }

 private:
  std::map<std::string, std::string> files_;
};

class ClientHostTest : public EngineLuaTest {
 protected:
  // Puts the client on a fresh host object and returns it with its state built but no script run.
  // The pointer belongs to the host and dies with it.
  TestClient* Start(std::map<std::string, std::string> files) {
    // emplace leaves an existing entry alone, so a test that passes its own support script keeps
    // it.
    files.emplace(bridge::kSupportScriptName, SupportScriptFromSource());
    host_ = engine::SceneObject::Create("GameManager");
    engine::SceneObject::KeepAcrossScenes(host_);
    auto* client = host_->AddComponent<TestClient>(std::move(files));
    return client;
  }
  engine::SceneObject* host_ = nullptr;
};

TEST_F(ClientHostTest, CreationBuildsTheStateWithoutRunningScripts) {
  TestClient* client = Start({{"Main.lua", "ran = true"}});
  EXPECT_EQ(client->steps, (std::vector<std::string>{"InitLoader", "OpenLibs", "Bind", "LoadLuaFiles"}));
  ASSERT_NE(client->GetState(), nullptr);
  EXPECT_EQ(bridge::LuaClient::Current(), client);
  EXPECT_TRUE(client->loader->asked.empty());
  // The sum is 1 from Ping, 2 for the length of the encoded empty table and 1 if
  // Engine.SceneObject exists, so 4 means the custom binding, the json library and the engine
  // types are all present.
  EXPECT_EQ(client->GetState()
                ->DoString("return Test.Probe.Ping() + #require('json').encode({}) + "
                           "(Engine.SceneObject and 1 or 0)")[0]
                .Number(),
            4);
  EXPECT_TRUE(client->GetState()->GetGlobal("ran").IsNil());
}

TEST_F(ClientHostTest, LoadFinishedRunsSupportScriptThenMain) {
  // Main.lua appends to order instead of setting it, so a second run would leave "main1main1".
  TestClient* client =
      Start({{"Main.lua", "local u = require 'game.util' order = (order or '') .. 'main' .. u.v"},
             {"game/util.lua", "return {v = 1}"}});
  client->OnLoadFinished();
  // Names are recorded as requested: require turns the dot into a slash and adds no extension,
  // although the map holds "game/util.lua".
  EXPECT_EQ(client->loader->asked,
            (std::vector<std::string>{bridge::kSupportScriptName, "Main.lua", "game/util"}));
  EXPECT_EQ(client->GetState()->GetGlobal("order").String(), "main1");
  EXPECT_NE(host_->GetComponent<bridge::LuaLooper>(), nullptr);
}

TEST_F(ClientHostTest, LooperRaisesFrameEvents) {
  // A handler added alone receives dt first, while one added with an owner receives the owner as
  // self before dt, which is how 'l' .. self.name becomes "lo".
  TestClient* client = Start({{"Main.lua", R"(
    counts = {update = 0, late = 0, fixed = 0}
    order = {}
    local owner = {name = 'o'}
    FrameEvents.Update:Add(function(dt) counts.update = counts.update + 1 order[#order + 1] = 'u' end)
    FrameEvents.LateUpdate:Add(function(self, dt) counts.late = counts.late + 1 order[#order + 1] = 'l' .. self.name end, owner)
    FrameEvents.FixedUpdate:Add(function(dt) counts.fixed = counts.fixed + 1 fixedDt = dt end)
  )"}});
  client->OnLoadFinished();
  Step(3, 0.04f);
  auto* state = client->GetState();
  EXPECT_EQ(state->GetGlobal("counts.update").Number(), 3);
  EXPECT_EQ(state->GetGlobal("counts.late").Number(), 3);
  // Two fixed steps of 0.02 per frame, from the second frame: fixed steps run before a new component starts.
  EXPECT_EQ(state->GetGlobal("counts.fixed").Number(), 4);
  EXPECT_FLOAT_EQ(static_cast<float>(state->GetGlobal("fixedDt").Number()), 0.02f);
  // The first four of six entries cover two frames and show Update running before LateUpdate in
  // both.
  EXPECT_EQ(state->DoString("return table.concat(order, ',', 1, 4)")[0].String(), "u,lo,u,lo");
}

TEST_F(ClientHostTest, HandlersMayRemoveThemselvesAndErrorsDoNotStopOthers) {
  // The first handler removes itself while the event is being raised, and the second throws in
  // each frame. The third sits behind both, so a skipped entry or an aborted loop would show as
  // after falling below 3.
  TestClient* client = Start({{"Main.lua", R"(
    calls = 0 after = 0
    local function once() calls = calls + 1 FrameEvents.Update:Remove(once) end
    FrameEvents.Update:Add(once)
    FrameEvents.Update:Add(function() error('handler failed') end)
    FrameEvents.Update:Add(function() after = after + 1 end)
  )"}});
  client->OnLoadFinished();
  Step(3);
  auto* state = client->GetState();
  EXPECT_EQ(state->GetGlobal("calls").Number(), 1);
  EXPECT_EQ(state->GetGlobal("after").Number(), 3);
  auto exceptions = Texts(engine::MessageType::kException);
  ASSERT_EQ(exceptions.size(), 3u);
  EXPECT_NE(exceptions[0].find("Main.lua:5: handler failed"), std::string::npos) << exceptions[0];
}

TEST_F(ClientHostTest, ShutdownCallsOnApplicationQuitAndClosesTheState) {
  TestClient* client = Start({{"Main.lua",
                               "FrameEvents.Update:Add(function() ticks = (ticks or 0) + 1 end) "
                               "function OnApplicationQuit() Engine.Console.Log('quitting') end"}});
  client->OnLoadFinished();
  Step(2);
  // Taken while the state is open, so that the reference outlives it and the checks below can show
  // that a call through it does nothing and does not throw.
  bridge::LuaFunction kept = client->GetState()->GetFunction("OnApplicationQuit");
  engine::Object::Destroy(host_);
  // Destroy takes effect at the end of a frame, so the quit handler and the closing of the state
  // need this step.
  Step();
  EXPECT_EQ(Texts(engine::MessageType::kLog), std::vector<std::string>{"quitting"});
  EXPECT_FALSE(kept.IsAlive());
  EXPECT_NO_THROW(kept.Call());
  EXPECT_EQ(bridge::LuaClient::Current(), nullptr);
}

TEST_F(ClientHostTest, MissingQuitHandlerIsNotReportedAndShutdownIsOnce) {
  TestClient* client = Start({{"Main.lua", "x = 1"}});
  client->OnLoadFinished();
  // Closes the state directly while the component stays on its host, so the client can still be
  // queried below.
  client->Shutdown();
  client->Shutdown();
  EXPECT_EQ(client->GetState(), nullptr);
  EXPECT_TRUE(client->IsShutDown());
  EXPECT_TRUE(Texts(engine::MessageType::kException).empty());
  EXPECT_TRUE(Texts(engine::MessageType::kError).empty());
  Step(2);  // the looper is gone or detached: nothing runs against the closed state
  EXPECT_TRUE(Texts(engine::MessageType::kException).empty());
}

TEST_F(ClientHostTest, SceneLoadsReachTheScriptHandler) {
  engine_->GetScenes().Register("Lobby", [](engine::Scene&) {});
  TestClient* client = Start({{"Main.lua", "function OnLevelWasLoaded(name) loaded = name end"}});
  client->OnLoadFinished();
  engine_->GetScenes().Load("Lobby");
  // No Step comes between Load and this check, so the handler must have run by the time Load
  // returns.
  EXPECT_EQ(client->GetState()->GetGlobal("loaded").String(), "Lobby");
}

TEST_F(ClientHostTest, PackedSupportScriptMayBeBytecode) {
  // Packed games carry the support script as bytecode, like every other script.
  bridge::LuaState compiler;
  // Compiles with loadstring, dumps the function to bytecode and keeps the bytes as a C++ string,
  // so nothing tied to the compiler state reaches the client. The added line sets a global that
  // the built-in copy lacks, proving which one ran.
  const std::string compiled =
      compiler.GetFunction("string.dump")
          .CallResults(compiler.GetFunction("loadstring")
                           .CallResults(SupportScriptFromSource() + "\nsupportWasBytecode = true",
                                        std::string("@") + bridge::kSupportScriptName)[0]
                           .Function())[0]
          .String();
  host_ = engine::SceneObject::Create("GameManager");
  auto* client = host_->AddComponent<TestClient>(
      std::map<std::string, std::string>{{bridge::kSupportScriptName, compiled},
                                         {"Main.lua", "ok = FrameEvents ~= nil and supportWasBytecode"}});
  client->OnLoadFinished();
  EXPECT_TRUE(client->GetState()->GetGlobal("ok").Truthy());
  // The fallback to the built-in copy logs a warning, so silence here means the bytecode was
  // accepted.
  EXPECT_TRUE(Texts(engine::MessageType::kWarning).empty());
  EXPECT_EQ(client->loader->asked.front(), bridge::kSupportScriptName);
}

TEST_F(ClientHostTest, SupportScriptFallsBackToTheBuiltInCopy) {
  // Start is bypassed because it would add the support script to the map, and the fallback needs
  // it to be absent.
  host_ = engine::SceneObject::Create("GameManager");
  auto* client = host_->AddComponent<TestClient>(
      std::map<std::string, std::string>{{"Main.lua", "ok = FrameEvents ~= nil"}});
  client->OnLoadFinished();
  EXPECT_TRUE(client->GetState()->GetGlobal("ok").Truthy());
  ASSERT_EQ(Texts(engine::MessageType::kWarning).size(), 1u);
  // Fails when the script on disk was changed but the built-in copy was not brought up to date.
  EXPECT_EQ(bridge::SupportScriptSource(), SupportScriptFromSource());
}

}  // namespace

namespace {

TEST_F(ClientHostTest, ScriptRoutinesWaitForFramesAndTime) {
  // The routine runs up to its first wait inside Start, at frame 0, and resumes at frame 1.
  // Waiting 0.05 at 0.02 per frame gives 0.04 at frame 3 and 0.06 at frame 4, hence "waited4". The
  // victim is stopped before its first resume, so it logs nothing.
  TestClient* client = Start({{"Main.lua", R"(
    log = {}
    local r = Routines.Start(function(tag)
      log[#log + 1] = tag .. Engine.Time.frame
      Routines.NextFrame()
      log[#log + 1] = 'next' .. Engine.Time.frame
      Routines.Wait(0.05)
      log[#log + 1] = 'waited' .. Engine.Time.frame
      Routines.WaitUntil(function() return flag end)
      log[#log + 1] = 'flag' .. Engine.Time.frame
    end, 'start')
    victim = Routines.Start(function() Routines.NextFrame() log[#log + 1] = 'never' end)
    Routines.Stop(victim)
  )"}});
  client->OnLoadFinished();
  Step(6, 0.02f);
  // Set after frame 6, so the condition is first seen true in frame 7.
  client->GetState()->DoString("flag = true");
  Step(2, 0.02f);
  EXPECT_EQ(client->GetState()->DoString("return table.concat(log, ',')")[0].String(),
            "start0,next1,waited4,flag7");
  // Both the finished and the stopped routine must have left the scheduler.
  EXPECT_EQ(client->GetState()->DoString("return Routines.Count()")[0].Number(), 0);
}

TEST_F(ClientHostTest, RoutineErrorsReachTheConsole) {
  // The error comes after NextFrame, so it is raised while the routine is resumed in a later
  // frame, not inside Start where Main.lua would receive it.
  TestClient* client =
      Start({{"Main.lua", "Routines.Start(function() Routines.NextFrame() error('routine broke') end)"}});
  client->OnLoadFinished();
  Step(2);
  auto exceptions = Texts(engine::MessageType::kException);
  // Two frames but one report: a routine that failed is not resumed again.
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("Main.lua:1: routine broke"), std::string::npos) << exceptions[0];
}

}  // namespace
