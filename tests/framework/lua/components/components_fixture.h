// A booted game whose Lua state the tests drive: Lua code attaches components through LuaHelper, the C++
// side raises engine events and steps the real frame loop, and both read back what the scripts recorded.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/update_manager.h"
#include "tests/framework/lua/host/host_fixture.h"

namespace CorvaneFramework::testing {

// Globals every test script can use: H (LuaHelper), calls (what handlers recorded, in order), rec(tag)
// (a handler that records its tag and arguments), and released(probe) (true once every key of a weak
// table has been collected, that is once nothing holds those functions any more).
inline constexpr const char* kPrelude = R"lua(
F = CorvaneFramework
H = CorvaneFramework.LuaHelper
calls = {}
function rec(tag)
  return function(...)
    local parts = { tag }
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    calls[#calls + 1] = table.concat(parts, ":")
  end
end
function joined() local s = table.concat(calls, ","); calls = {}; return s end
function weak(...) local t = setmetatable({}, { __mode = "k" }); for _, f in ipairs({...}) do t[f] = true end; return t end
function released(probe) collectgarbage("collect"); collectgarbage("collect"); return next(probe) == nil end
)lua";

class ComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Pack({{"Main.lua", kPrelude}});
    host_.Boot();
    ASSERT_TRUE(host_.Lua() && host_.Lua()->IsStarted()) << Errors();
  }

  std::vector<std::string> Eval(const std::string& code) { return host_.Eval(code); }
  // The first result of `code` as text.
  std::string Get(const std::string& code) {
    auto results = host_.Eval(code);
    return results.empty() ? "" : results.front();
  }
  void Step(int frames = 1) { host_.Step(frames); }

  engine::SceneObject& Obj(const std::string& name) {
    engine::SceneObject* found = engine::SceneObject::FindIn(host_.Engine(), name);
    if (!found) throw std::runtime_error("no scene object named " + name);
    return *found;
  }
  template <class T>
  std::vector<T*> Live(const std::string& name) {
    std::vector<T*> out;
    for (T* c : Obj(name).GetComponents<T>()) {
      if (!c->IsDestroyPending()) out.push_back(c);
    }
    return out;
  }
  UpdateManager& Updates() {
    auto* mgr = CorvaneAppFacade::Instance().GetManager<UpdateManager>(ManagerName::Update);
    if (!mgr) throw std::runtime_error("no update manager");
    return *mgr;
  }
  int Warnings(const std::string& text) { return host_.Log().Count("WARN", text); }
  int ErrorsWith(const std::string& text) { return host_.Log().Count("ERROR", text); }
  std::string Errors() {
    std::string all;
    for (const std::string& line : host_.Log().Lines("ERROR")) all += line + "\n";
    return all;
  }

  LuaHost host_;
};

}  // namespace CorvaneFramework::testing
