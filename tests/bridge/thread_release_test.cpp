// References whose last owner goes away on a worker thread (a task's callback, a checksum's result
// table): the worker must not touch the state; the release waits for the state's own thread. Run under
// ThreadSanitizer by the sanitizer job.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "bridge/lua_function.h"
#include "bridge/lua_looper.h"
#include "bridge/lua_state.h"
#include "bridge/lua_table.h"
#include "tests/bridge/engine_fixture.h"

namespace {

using bridge::LuaState;

constexpr const char* kProbe = R"(
  probe = setmetatable({}, {__mode = "k"})
  local f, t = function() end, {}
  probe[f], probe[t] = true, true
  return f, t)";

bool Released(LuaState& state) {
  return state.DoString("collectgarbage() collectgarbage() return next(probe) == nil").front().Truthy();
}

TEST(ReleaseOffTheMainThread, WaitsForTheStatesThread) {
  LuaState state;
  auto results = state.DoString(kProbe);
  bridge::LuaFunction f = results[0].Function();
  bridge::LuaTable t = results[1].Table();
  results.clear();
  std::thread worker([f = std::move(f), t = std::move(t)]() mutable {
    // The last owners go here, one by dispose and one by destruction.
    f.Dispose();
    bridge::LuaTable last = std::move(t);
  });
  worker.join();
  EXPECT_FALSE(Released(state)) << "released on the worker";
  state.ReleaseQueued();
  EXPECT_TRUE(Released(state));
  state.ReleaseQueued();  // nothing left: a no-op
}

TEST(ReleaseOffTheMainThread, QueuedReleasesOfAClosedStateAreDropped) {
  auto state = std::make_unique<LuaState>();
  bridge::LuaFunction f = state->DoString("return function() end").front().Function();
  std::thread([f = std::move(f)]() mutable { f.Dispose(); }).join();
  state.reset();  // closes with the release still queued
}

class LooperReleaseTest : public bridge_test::EngineLuaTest {};

TEST_F(LooperReleaseTest, TheLooperReleasesQueuedReferencesEveryFrame) {
  state_->DoString("FrameEvents = {Update = {Fire = function() end}}");
  auto* looper = engine::SceneObject::Create("looper")->AddComponent<bridge::LuaLooper>();
  looper->Attach(*state_);
  auto results = state_->DoString(kProbe);
  std::vector<bridge::LuaReference> held{results[0].Function(), results[1].Table()};
  results.clear();
  std::thread([held = std::move(held)]() mutable { held.clear(); }).join();
  EXPECT_FALSE(Released(*state_));
  Step();
  EXPECT_TRUE(Released(*state_));
}

}  // namespace
