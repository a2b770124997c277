// What the attach operations refuse: missing or empty function lists, missing names, names already in
// use, a second physics behaviour or drag-handler set. Each refusal warns, returns nil and attaches nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

struct Refusal {
  const char* call;     // Lua expression, run twice on a fresh object named "Target"
  const char* warning;  // the warning the second run logs (the first may succeed)
  bool firstSucceeds;
};

// Each row is judged by differences: the refused call must return nil, add exactly one warning of
// its text and leave the component count as it was.
TEST_F(ComponentsTest, RefusedAttachesWarnReturnNilAndAttachNothing) {
  const Refusal cases[] = {
      {"H.AddLuaBehaviour(go, 'x', nil, nil)", "[AddLuaBehaviour] callback is null", false},
      {"H.AddLuaBehaviour(go, 'x', {'Update'}, {})", "[AddLuaBehaviour] callback is null", false},
      {"H.AddPhysicsBehaviour(go, nil, nil)", "[AddPhysicsBehaviour] callback is null", false},
      {"H.AddPhysicsBehaviour(go, {}, {})", "[AddPhysicsBehaviour] callback is null", false},
      {"H.AddLuaDragHandlers(go, nil, nil)", "[AddLuaDragHandler] callback is null", false},
      {"H.AddLuaDragHandlers(go, {'OnDrag'}, {})", "[AddLuaDragHandler] callback is null", false},
      {"H.AddLuaPointerHandler(go, 'p', nil)", "[AddLuaPointerHandler] callback is null", false},
      {"H.GetLuaBehaviour(go, nil)", "[GetLuaBehaviour] scriptName is null", false},
      {"H.GetLuaDragHandler(go, nil)", "[GetLuaDragHandler] scriptName is null", false},
      {"H.GetLuaPointerHandler(go, nil)", "[GetLuaPointerHandler] scriptName is null", false},
      {"H.AddPhysicsBehaviour(go, {'OnTriggerEnter'}, {rec('t')})",
       "[AddPhysicsBehaviour] 已经存在PhysicsBehaviour", true},
      {"H.AddLuaDragHandlers(go, {'OnDrag'}, {rec('d')})", "[AddLuaDragHandler] 已经存在AddLuaDragHandler",
       true},
      {"H.AddLuaDragHandler(go, 'same', rec('d'))", "[AddLuaDragHandler] 要添加脚本名字已经存在", true},
      {"H.AddLuaPointerHandler(go, 'same', rec('p'))", "[AddLuaPointerHandler] 要添加脚本名字已经存在", true},
  };
  int n = 0;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.call);
    // A new object for each row, Target0 to Target13, keeps what one row attached from causing the
    // refusal in the next.
    const std::string name = "Target" + std::to_string(n++);
    Eval("go = Engine.SceneObject('" + name + "')");
    // Comparing inside Lua turns the result into "true" for nil and "false" for anything attached,
    // so no component has to be turned into text.
    const std::string call = std::string("return ") + c.call + " == nil";
    // For these rows the first call takes the name or the single slot, so that the call below is
    // the duplicate. The other rows are refused at once and run only one time.
    if (c.firstSucceeds) {
      EXPECT_EQ(Get(call), "false") << "the first one attaches";
    }
    const std::size_t before = Obj(name).ComponentCount();
    // Warnings pile up over the rows and some rows share a text: "[AddLuaBehaviour] callback is
    // null" stands at 0 before the first row and at 1 before the second.
    const int warned = Warnings(c.warning);
    EXPECT_EQ(Get(call), "true");
    EXPECT_EQ(Warnings(c.warning), warned + 1);
    EXPECT_EQ(Obj(name).ComponentCount(), before);
  }
}

TEST_F(ComponentsTest, ANamedDragHandlerWithoutAFunctionWarnsAndIsStillAttached) {
  Eval("go = Engine.SceneObject('Holder')");
  // Reading DisplayName from the result would raise an error if nil had come back, so this line
  // also proves that a handler was attached.
  EXPECT_EQ(Get("return H.AddLuaDragHandler(go, 'holder', nil).DisplayName"), "holder");
  EXPECT_EQ(Warnings("[AddLuaDragHandler] callback is null"), 1);
}

// Unlike the refusals above, these calls raise a Lua error: lists of different length, a nil
// object, or a list entry that is not a function.
TEST_F(ComponentsTest, MisusedListsAndObjectsAreScriptErrorsThatChangeNothing) {
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"H.AddLuaBehaviour(go, 'x', {'Update'}, {rec('a'), rec('b')})", "2 functions but 1 names"},
      {"H.AddPhysicsBehaviour(go, {}, {rec('a')})", "1 functions but 0 names"},
      {"H.AddLuaDragHandlers(go, {'OnDrag'}, {rec('a'), rec('b')})", "2 functions but 1 names"},
      {"H.AddLuaBehaviour(nil, 'x', {'Update'}, {rec('a')})", "the scene object is null"},
      {"H.GetLuaPointerHandler(nil, 'x')", "the scene object is null"},
      {"H.AddLuaBehaviour(go, 'x', {'Update'}, {'not a function'})", "AddLuaBehaviour"},
  };
  Eval("go = Engine.SceneObject('Misused')");
  const std::size_t before = Obj("Misused").ComponentCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // pcall turns the error into two results, false and the message, so it does not leave Eval.
    // The message is searched rather than compared, as it may carry more text than the table
    // gives.
    const auto results = Eval(std::string("return pcall(function() return ") + c.call + " end)");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "false");
    EXPECT_NE(results[1].find(c.error), std::string::npos) << results[1];
  }
  // One check after the loop covers all rows, since they share one object.
  EXPECT_EQ(Obj("Misused").ComponentCount(), before);
  EXPECT_EQ(Get("return #calls"), "0");
}

TEST_F(ComponentsTest, AnUnnamedBehaviourAlreadyThereIsTheOneThatGetsTheFunctions) {
  // A script's own AddComponent leaves a behaviour named "Undefine"; the attach operation fills that one.
  const auto results = Eval(R"(
    go = Engine.SceneObject("Prepared")
    plain = go:AddComponent(F.LuaBehaviour)
    local got = H.AddLuaBehaviour(go, "filled", {"OnAwake"}, {rec("awake")})
    return rawequal(got, plain), plain.displayName, joined())");
  // joined() runs in the same chunk right after the attach, so "awake" shows that OnAwake was
  // called within AddLuaBehaviour, without a frame step. rawequal shows that the script gets back
  // the very object it added.
  EXPECT_EQ(results, (std::vector<std::string>{"true", "filled", "awake"}));
  EXPECT_EQ(Obj("Prepared").GetComponents<engine::Component>().size(), 2u) << "the new one stays unnamed";
}

}  // namespace
}  // namespace CorvaneFramework::testing
