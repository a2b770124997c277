// LuaBehaviour through the script API on the real boot: replacement by script name, the life-cycle keys,
// registration with the update dispatcher as the object's activity changes, release of replaced
// functions, and a failing handler inside the update walk.
#include "framework/lua/lua_behaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using Behaviours = std::vector<LuaBehaviour*>;

TEST_F(ComponentsTest, AddingTheSameScriptNameTwiceLeavesOneLiveBehaviour) {
  auto results = Eval(R"(
    go = Engine.SceneObject("Hero")
    first = H.AddLuaBehaviour(go, "hero", {"OnAwake", "OnDestroy"}, {rec("awake1"), rec("destroy1")})
    second = H.AddLuaBehaviour(go, "hero", {"OnAwake", "OnDestroy"}, {rec("awake2"), rec("destroy2")})
    return joined(), rawequal(H.GetLuaBehaviour(go, "hero"), second), second.displayName, second.DisplayName)");
  EXPECT_EQ(results[0], "awake1,awake2");
  // The old one dies at the end of the frame; until then it is no longer found under its name.
  EXPECT_EQ(results[1], "true");
  EXPECT_EQ(results[2], "hero");
  EXPECT_EQ(results[3], "hero");
  EXPECT_EQ(Obj("Hero").GetComponents<LuaBehaviour>().size(), 2u);

  Step();
  EXPECT_EQ(Get("return joined()"), "destroy1");
  Behaviours live = Obj("Hero").GetComponents<LuaBehaviour>();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->displayName, "hero");
  EXPECT_EQ(Get("return rawequal(H.GetLuaBehaviour(go, 'hero'), second)"), "true");
  EXPECT_NE(
      Get("return select(2, pcall(function() return first.displayName end))").find("object was destroyed"),
      std::string::npos)
      << "a destroyed behaviour is refused, not read";
}

TEST_F(ComponentsTest, LifeCycleKeysAreCalledWhenTheirEventsHappen) {
  Eval(R"(
    go = Engine.SceneObject("Life")
    life = H.AddLuaBehaviour(go, "life",
      {"OnEnable", "OnDisable", "Start", "OnAwake", "LateUpdate", "Custom", "OnDestroy"},
      {rec("enable"), rec("disable"), rec("start"), rec("awake"), rec("late"), rec("custom"), rec("destroy")}))");
  // Attaching enabled the component before its functions were set, so its first "OnEnable" found nothing.
  EXPECT_EQ(Get("return joined()"), "awake");
  Step();
  EXPECT_EQ(Get("return joined()"), "start,late");
  Step();
  EXPECT_EQ(Get("return joined()"), "late");
  Eval("go:SetActive(false)");
  Step();
  Eval("go:SetActive(true)");
  Step();
  EXPECT_EQ(Get("return joined()"), "disable,enable,late") << "Start runs once; Custom is never called";
  Eval("Engine.Object.Destroy(go)");
  Step();
  EXPECT_EQ(Get("return joined()"), "late,disable,destroy") << "destruction waits for the end of the frame";
}

TEST_F(ComponentsTest, AnUpdateOnlyBehaviourFollowsItsObjectInAndOutOfTheUpdateList) {
  Eval(R"(
    go = Engine.SceneObject("Mover")
    ticks = 0
    local tick = function() ticks = ticks + 1 end
    probe = weak(tick)
    mover = H.AddLuaBehaviour(go, "mover", {"Update"}, {tick}))");
  LuaBehaviour& mover = *Obj("Mover").GetComponent<LuaBehaviour>();
  UpdateManager& updates = Updates();
  const std::size_t others = updates.UpdateTaskCount() - 1;
  EXPECT_TRUE(updates.HasUpdateTask(mover));
  EXPECT_FALSE(updates.HasFixedUpdateTask(mover));
  EXPECT_FALSE(updates.HasLateUpdateTask(mover));
  Step(3);
  EXPECT_EQ(Get("return ticks"), "3");

  Eval("go:SetActive(false)");
  EXPECT_FALSE(updates.HasUpdateTask(mover));
  Step(2);
  EXPECT_EQ(Get("return ticks"), "3");

  Eval("go:SetActive(true)");
  EXPECT_EQ(updates.UpdateTaskCount(), others + 1) << "back in the list once";
  Step();
  EXPECT_EQ(Get("return ticks"), "4");

  EXPECT_EQ(Get("return released(probe)"), "false") << "the behaviour holds its function";
  Eval(
      "mover:SetLuaBehaviourFunc({'Update'}, {function() ticks = ticks + 100 end}, 'mover'); "
      "mover:OnAwake()");
  EXPECT_EQ(Get("return released(probe)"), "true") << "the replaced function was released";
  EXPECT_EQ(updates.UpdateTaskCount(), others + 1) << "still in the list once";
  Step();
  EXPECT_EQ(Get("return ticks"), "104");

  Eval("Engine.Object.Destroy(go)");
  Step();
  EXPECT_EQ(updates.UpdateTaskCount(), others) << "destruction unregisters for good";
}

// The dispatcher's Lua array is made when the first Lua target arrives; a C++ target already in the list
// that died without unregistering must not be asked for its hook then, only dropped by the walk.
TEST_F(ComponentsTest, TheFirstLuaTargetAfterADeadCppTargetLeavesTheDeadOneAlone) {
  struct Counter : IManagedUpdate {
    void ManagerUpdate() override {}
    void ManagerFixedUpdate() override {}
    void ManagerLateUpdate() override {}
  };
  UpdateManager& updates = Updates();
  const std::size_t others = updates.UpdateTaskCount();
  auto dead = std::make_unique<Counter>();
  updates.AddUpdateTask(*dead);
  dead.reset();
  // Memory handed back and taken again, so a call through the dead target's table would go astray.
  std::vector<std::unique_ptr<char[]>> reuse;
  for (int i = 0; i < 64; ++i) reuse.push_back(std::make_unique<char[]>(sizeof(Counter)));
  Eval(R"(
    ticks = 0
    H.AddLuaBehaviour(Engine.SceneObject("Ticker"), "ticker", {"Update"}, {function() ticks = ticks + 1 end}))");
  Step(2);
  EXPECT_EQ(Get("return ticks"), "2");
  EXPECT_EQ(updates.UpdateTaskCount(), others + 1) << "the dead target was dropped, the Lua one stays";
}

TEST_F(ComponentsTest, DestructionReleasesEveryFunction) {
  Eval(R"(
    go = Engine.SceneObject("Owner")
    local a, b, c = function() end, function() end, function() end
    probe = weak(a, b, c)
    H.AddLuaBehaviour(go, "owner", {"Update", "OnBecameVisible", "Custom"}, {a, b, c}))");
  EXPECT_EQ(Get("return released(probe)"), "false");
  Eval("Engine.Object.Destroy(go)");
  Step();
  EXPECT_EQ(Get("return released(probe)"), "true");
}

// A failing Update ends the dispatcher's walk for that frame only: the entries after it wait for the next
// frame, and the engine's exception log reaches the logger with the Lua message.
TEST_F(ComponentsTest, AFailingUpdateSkipsTheRestOfThatFrameOnly) {
  Eval(R"(
    go = Engine.SceneObject("Faulty")
    order = {}
    failNow = false
    H.AddLuaBehaviour(go, "bad", {"Update"}, {function()
      order[#order + 1] = "bad"
      if failNow then error("boom in update") end
    end})
    H.AddLuaBehaviour(go, "good", {"Update"}, {function() order[#order + 1] = "good" end})
    function drain() local s = table.concat(order, ","); order = {}; return s end)");
  Step();
  EXPECT_EQ(Get("return drain()"), "bad,good");
  Eval("failNow = true");
  Step();
  EXPECT_EQ(Get("return drain()"), "bad");
  Eval("failNow = false");
  Step();
  EXPECT_EQ(Get("return drain()"), "bad,good");

  const std::vector<std::string> errors = host_.Log().Lines("ERROR");
  int uncaught = 0;
  for (const std::string& line : errors) {
    if (line.find("uncatch error, msg:") == std::string::npos) continue;
    ++uncaught;
    EXPECT_NE(line.find("boom in update"), std::string::npos) << line;
    EXPECT_NE(line.find("type:Exception"), std::string::npos) << line;
  }
  EXPECT_EQ(uncaught, 1) << Errors();
}

TEST_F(ComponentsTest, ContactsReachTheirKeysWithTheOtherParty) {
  Eval(R"(
    zone = Engine.SceneObject("Zone")
    H.AddLuaBehaviour(zone, "zone", {"OnTriggerEnter", "OnTriggerExit"}, {
      function(other) calls[#calls + 1] = "enter:" .. other.sceneObject.name end,
      function(other) calls[#calls + 1] = "exit:" .. other.sceneObject.name end}))");
  engine::SceneObject& zone = Obj("Zone");
  zone.AddComponent<engine::BoxCollider>()->SetTrigger(true);
  auto* visitor = engine::SceneObject::Create("Visitor");
  visitor->AddComponent<engine::BoxCollider>();
  visitor->AddComponent<engine::Rigidbody>();
  Step(3);
  EXPECT_EQ(Get("return joined()"), "enter:Visitor");
  visitor->GetTransform().SetPosition({10, 0, 0});
  Step(3);
  EXPECT_EQ(Get("return joined()"), "exit:Visitor");
}

}  // namespace
}  // namespace CorvaneFramework::testing
