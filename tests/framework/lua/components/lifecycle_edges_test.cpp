// LuaBehaviour at the edges: visibility and collisions, a failing "OnDestroy", behaviours changing the
// update list during its own walk, a Lua host that has shut down, clones, and the script surface itself.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "framework/lua/lua_behaviour.h"
#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

TEST_F(ComponentsTest, VisibilityAndCollisionsReachTheirKeys) {
  Eval(R"(
    go = Engine.SceneObject("Sprite")
    H.AddLuaBehaviour(go, "sprite", {"OnBecameVisible", "OnBecameInvisible", "OnCollisionEnter"}, {
      rec("visible"), rec("invisible"),
      function(collision) calls[#calls + 1] = "hit:" .. collision.sceneObject.name end}))");
  auto* camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5);
  engine::SceneObject& sprite = Obj("Sprite");
  sprite.GetTransform().SetPosition({0, 0, 10});
  sprite.AddComponent<engine::Renderer>();
  Step();
  EXPECT_EQ(Get("return joined()"), "visible");
  sprite.GetTransform().SetPosition({1000, 0, 10});
  Step();
  EXPECT_EQ(Get("return joined()"), "invisible");

  sprite.AddComponent<engine::BoxCollider>();
  auto* rock = engine::SceneObject::Create("Rock");
  rock->GetTransform().SetPosition({1000, 0, 10});
  rock->AddComponent<engine::BoxCollider>();
  rock->AddComponent<engine::Rigidbody>();
  Step(3);
  EXPECT_EQ(Get("return joined()"), "hit:Rock");
}

TEST_F(ComponentsTest, AFailingOnDestroyStillUnregistersAndReleases) {
  Eval(R"(
    go = Engine.SceneObject("Doomed")
    local update = function() calls[#calls + 1] = "update" end
    probe = weak(update)
    H.AddLuaBehaviour(go, "doomed", {"Update", "OnDestroy"}, {update, function() error("cannot die") end}))");
  const std::size_t registered = Updates().UpdateTaskCount();
  Eval("Engine.Object.Destroy(go)");
  Step();
  EXPECT_EQ(Updates().UpdateTaskCount(), registered - 1);
  EXPECT_EQ(Get("return released(probe)"), "true");
  EXPECT_EQ(host_.Log().Count("ERROR", "cannot die"), 1) << Errors();
}

// The dispatcher walks by index and reads the length at every step: a behaviour added during the walk is
// called in the same walk, and the one after a behaviour that leaves the list waits for the next frame.
TEST_F(ComponentsTest, BehavioursChangingTheUpdateListDuringItsWalk) {
  Eval(R"(
    order = {}
    local function note(tag) return function() order[#order + 1] = tag end end
    a = Engine.SceneObject("A")
    b = Engine.SceneObject("B")
    H.AddLuaBehaviour(a, "a", {"Update"}, {function()
      order[#order + 1] = "a"
      if addLate then addLate = false; H.AddLuaBehaviour(Engine.SceneObject("C"), "c", {"Update"}, {note("c")}) end
      if leave then leave = false; a:SetActive(false) end
    end})
    H.AddLuaBehaviour(b, "b", {"Update"}, {note("b")})
    function drain() local s = table.concat(order, ","); order = {}; return s end)");
  Eval("addLate = true");
  Step();
  EXPECT_EQ(Get("return drain()"), "a,b,c");
  Eval("leave = true");
  Step();
  EXPECT_EQ(Get("return drain()"), "a,c") << "b moved into a's place and is skipped this frame";
  Step();
  EXPECT_EQ(Get("return drain()"), "b,c");
}

// The walk calls runs of Lua behaviours from one Lua loop over an array kept in step with the list; other
// targets in the same list are called from C++ in their place, and the index rules hold across both.
TEST_F(ComponentsTest, TheUpdateWalkCallsLuaBehavioursFromLuaAndKeepsItsOrder) {
  struct NativeTarget : IManagedUpdate {
    explicit NativeTarget(LuaHost& host) : host(host) {}
    void ManagerUpdate() override { host.Eval("order[#order + 1] = 'native' if dropA then dropA = false a:SetActive(false) end"); }
    void ManagerFixedUpdate() override {}
    void ManagerLateUpdate() override {}
    LuaHost& host;
  };
  Eval(R"(
    order = {}
    function note(tag) return function() order[#order + 1] = tag end end
    a = Engine.SceneObject("A")
    b = Engine.SceneObject("B")
    aBehaviour = H.AddLuaBehaviour(a, "a", {"Update"}, {function()
      order[#order + 1] = "a"
      where = debug.traceback()
    end})
    function drain() local s = table.concat(order, ","); order = {}; return s end)");
  NativeTarget native(host_);
  Updates().AddUpdateTask(native);
  Eval(R"(H.AddLuaBehaviour(b, "b", {"Update"}, {note("b")}) H.AddLuaBehaviour(Engine.SceneObject("C"), "c", {"Update"}, {note("c")}))");
  Step();
  EXPECT_EQ(Get("return drain()"), "a,native,b,c");
  EXPECT_NE(Get("return where").find("update walk"), std::string::npos)
      << "called from the Lua-side loop: " << Get("return where");

  // The native target takes a (before it) out of the list during the walk: b moves into the native
  // target's place and waits for the next frame.
  Eval("dropA = true");
  Step();
  EXPECT_EQ(Get("return drain()"), "a,native,c");
  Step();
  EXPECT_EQ(Get("return drain()"), "native,b,c");

  // A behaviour given another Update while registered is called with the new one.
  Eval("a:SetActive(true)");
  Eval("aBehaviour:SetLuaBehaviourFunc({'Update'}, {function() order[#order + 1] = 'a2' end}, 'a')");
  Step();
  EXPECT_EQ(Get("return drain()"), "native,b,c,a2");
  Updates().RemoveUpdateTask(native);
  Step();
  EXPECT_EQ(Get("return drain()"), "b,c,a2");
}

TEST_F(ComponentsTest, AfterTheLuaHostShutsDownBehavioursDoNothing) {
  Eval(R"(
    go = Engine.SceneObject("Orphan")
    H.AddLuaBehaviour(go, "orphan", {"Update", "OnDestroy"}, {rec("update"), rec("destroy")}))");
  engine::SceneObject& orphan = Obj("Orphan");
  host_.Lua()->Close();
  Step(2);
  engine::Object::Destroy(&orphan);
  Step();
  EXPECT_EQ(Errors(), "");
}

TEST_F(ComponentsTest, AClonedBehaviourKeepsItsNameButNoFunctions) {
  Eval(R"(
    go = Engine.SceneObject("Template")
    H.AddLuaBehaviour(go, "tpl", {"Update"}, {rec("update")})
    copy = Engine.Object.Clone(go)
    copy.name = "Copy")");
  auto copies = Obj("Copy").GetComponents<LuaBehaviour>();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->displayName, "tpl");
  EXPECT_EQ(copies[0]->FuncCount(), 0u);
  EXPECT_FALSE(Updates().HasUpdateTask(*copies[0]));
  EXPECT_EQ(Get("return H.GetLuaBehaviour(copy, 'tpl').DisplayName"), "tpl");
}

TEST_F(ComponentsTest, TheScriptSurfaceOfTheComponents) {
  // Instance members are read on live components; LuaHelper's are static.
  const auto members = Eval(R"(
    local go = Engine.SceneObject("Members")
    local surface = {
      [H.AddLuaBehaviour(go, "b", {"Custom"}, {rec("c")})] = {"SetLuaBehaviourFunc", "OnAwake",
          "ManagerFixedUpdate", "ManagerUpdate", "ManagerLateUpdate"},
      [H.AddLuaDragHandler(go, "d", rec("d"))] = {"SetLuaDragHandlerFunc", "AddDragHandlerDelegate",
          "ClearDragHandlerDelegate", "OnBeginDrag", "OnDrag", "OnEndDrag"},
      [H.AddLuaPointerHandler(go, "p", rec("p"))] = {"SetLuaPointerHandlerFunc", "OnPointerClick",
          "OnPointerDown", "OnPointerEnter", "OnPointerExit", "OnPointerUp"},
      [go:AddComponent(F.AnimationEvent)] = {"AddEventListener", "AddEventListeners", "OnEvent"},
      [H.AddPhysicsBehaviour(go, {"OnTriggerEnter"}, {rec("t")})] = {"SetLuaBehaviourFunc"},
      [F.LuaHelper] = {"AddLuaBehaviour", "GetLuaBehaviour", "AddPhysicsBehaviour", "AddLuaDragHandlers",
                       "AddLuaDragHandler", "GetLuaDragHandler", "AddLuaPointerHandler", "GetLuaPointerHandler"},
    }
    local missing = {}
    for holder, names in pairs(surface) do
      for _, name in ipairs(names) do
        if type(holder[name]) ~= "function" then missing[#missing + 1] = name end
      end
    end
    return table.concat(missing, ","))");
  EXPECT_EQ(members[0], "");

  const auto rules = Eval(R"(
    go = Engine.SceneObject("Surface")
    local b = H.AddLuaBehaviour(go, "s", {"Custom"}, {rec("custom")})
    local p = H.AddLuaPointerHandler(go, "p", rec("p"))
    local d = H.AddLuaDragHandler(go, "d", rec("d"))
    b.displayName = "renamed"
    d.displayName = "dragged"
    local roBehaviour = pcall(function() b.DisplayName = "x" end)
    local roPointer = pcall(function() p.DisplayName = "x" end)
    local roDrag = pcall(function() d.DisplayName = "x" end)
    local constructed = pcall(function() return F.LuaHelper() end)
    return b.DisplayName, d.DisplayName, roBehaviour, roPointer, roDrag, constructed,
           rawequal(go:GetComponent(F.LuaBehaviour), b))");
  EXPECT_EQ(rules,
            (std::vector<std::string>{"renamed", "dragged", "false", "false", "false", "false", "true"}));
}

}  // namespace
}  // namespace CorvaneFramework::testing
