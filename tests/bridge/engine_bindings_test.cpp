/*
 * Checks the engine's script interface by running short Lua snippets and comparing their first
 * result as text. Run supplies that text: numbers are printed with %g, and a Lua error becomes
 * "error: " plus its message, where "case.lua:1:" comes from the chunk name Run passes. Most tests
 * loop over a table of cases, and others push values from C++ or read engine state afterwards to
 * check both directions. One Lua state and one engine serve a whole test, so globals, scene
 * objects and settings carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/bridge/engine_fixture.h"

namespace {

using bridge_test::EngineLuaTest;
using bridge_test::Health;

// One snippet and the text Run must give for it. The name is printed on failure, which tells apart
// cases that share one loop.
struct Case {
  const char* name;
  const char* code;
  const char* expected;
};

// Covers creation, lookup, hierarchy, components and transforms as scripts see them. Several cases
// use rawequal, which ignores any __eq metamethod, so they demand the very same userdata and not
// just an equal one.
TEST_F(EngineLuaTest, SceneObjectsAndComponents) {
  // Objects made by earlier cases are not cleaned up, so a case that uses Find needs a name of its
  // own. In "active flags" the child keeps its own flag while the inactive parent turns off the
  // tree flag, giving "truefalse". Hit(3) takes the initial 10 hp to 7. The forged table has a
  // __class entry that is not a class, and must be refused as an ordinary table. The rotation is
  // rounded because the angle may not come back as exactly 90.
  const Case cases[] = {
      {"create and name", "local o = Engine.SceneObject('hero') return o.name", "hero"},
      {"default name", "return Engine.SceneObject().name", "SceneObject"},
      {"find returns the same userdata",
       "local o = Engine.SceneObject('a1') return rawequal(Engine.SceneObject.Find('a1'), o)", "true"},
      {"find missing", "return Engine.SceneObject.Find('nobody')", "nil"},
      {"tag and layer",
       "local o = Engine.SceneObject('t') o.tag = 'Enemy' o.layer = 5 return o.tag .. o.layer", "Enemy5"},
      {"active flags",
       "local o = Engine.SceneObject('p') local c = Engine.SceneObject('c') c.transform.parent = o.transform "
       "o:SetActive(false) return tostring(c.isActive) .. tostring(c.isActiveInTree)",
       "truefalse"},
      {"read-only active flag", "Engine.SceneObject('r').isActive = false",
       "error: case.lua:1: Engine.SceneObject.isActive is read-only"},
      {"transform back to object",
       "local o = Engine.SceneObject('b') return rawequal(o.transform.sceneObject, o)", "true"},
      {"hierarchy",
       "local p = Engine.SceneObject('root') local c = Engine.SceneObject('kid') "
       "c.transform:SetParent(p.transform, false) "
       "return p.transform.childCount .. p.transform:GetChild(0).sceneObject.name .. "
       "p.transform:Find('kid').sceneObject.name",
       "1kidkid"},
      {"add and get component",
       "local o = Engine.SceneObject('h') local h = o:AddComponent(Test.Health) h:Hit(3) "
       "return rawequal(o:GetComponent(Test.Health), h) and h.hp",
       "7"},
      {"get by base class",
       "local o = Engine.SceneObject('h2') o:AddComponent(Test.Health) return "
       "#o:GetComponents(Engine.Component)",
       "1"},
      {"component knows its object",
       "local o = Engine.SceneObject('h3') return o:AddComponent(Test.Health).sceneObject.name", "h3"},
      {"component not addable", "Engine.SceneObject('x'):AddComponent(Test.Tagged)",
       "error: case.lua:1: AddComponent failed for 'Test.Tagged': scripts cannot add this component"},
      {"add needs a class", "Engine.SceneObject('x'):AddComponent(5)",
       "error: case.lua:1: Engine.SceneObject.AddComponent: argument 1 expected class, got number"},
      {"forged class table",
       "Engine.SceneObject('x'):AddComponent(setmetatable({}, {__class = require('json').null}))",
       "error: case.lua:1: Engine.SceneObject.AddComponent: argument 1 expected class, got table"},
      {"not a component class", "Engine.SceneObject('x'):AddComponent(Engine.Vector3)",
       "error: case.lua:1: AddComponent failed for 'Engine.Vector3': not a component class"},
      {"positions",
       "local o = Engine.SceneObject('m') o.transform.position = Engine.Vector3(1, 2, 3) local p = "
       "o.transform.position "
       "return p.x + p.y + p.z",
       "6"},
      {"local rotation in degrees",
       "local o = Engine.SceneObject('rot') o.transform.localRotation = Engine.Vector3(0, 0, 90) "
       "return math.floor(o.transform.localRotation.z + 0.5)",
       "90"},
      {"clone",
       "local o = Engine.SceneObject('orig') o:AddComponent(Test.Health) local c = Engine.Object.Clone(o) "
       "return c.name ~= nil and not rawequal(c, o)",
       "true"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each failing case.
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.name;
}

TEST_F(EngineLuaTest, DestroyedObjectsGiveClearErrors) {
  // These are globals on purpose: later Run calls are separate chunks and could not see locals.
  Run("hero = Engine.SceneObject('hero') health = hero:AddComponent(Test.Health) tr = hero.transform");
  EXPECT_EQ(Run("Engine.Object.Destroy(hero) return health.hp"),
            "10");  // destruction waits for the frame end
  // Ends the frame, which carries out the destruction. The Lua variables still hold their
  // userdata, now without a living object behind them.
  Step();
  // Using a dead object raises an error naming the member that was accessed, or the called method
  // when the dead object is an argument. IsNull, a second Destroy, comparison and tostring must
  // keep working, since scripts need them to deal with such references.
  const Case cases[] = {
      {"property of destroyed component", "return health.hp",
       "error: case.lua:1: Test.Health.hp: object was destroyed"},
      {"method of destroyed component", "health:Hit(1)",
       "error: case.lua:1: Test.Health.Hit: object was destroyed"},
      {"destroyed object", "return hero.name",
       "error: case.lua:1: Engine.SceneObject.name: object was destroyed"},
      {"destroyed transform", "return tr.childCount",
       "error: case.lua:1: Engine.Transform.childCount: object was destroyed"},
      {"destroyed as argument", "Engine.SceneObject('p').transform:SetParent(tr)",
       "error: case.lua:1: Engine.Transform.SetParent: object was destroyed"},
      {"null check takes destroyed objects",
       "return Engine.Object.IsNull(health) and Engine.Object.IsNull(nil)", "true"},
      {"destroying twice is harmless", "Engine.Object.Destroy(hero) return 'ok'", "ok"},
      {"still comparable", "return health == health", "true"},
      {"tostring says so", "return tostring(health):find('destroyed') ~= nil", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.name;
}

TEST_F(EngineLuaTest, ComponentsFromCppKeepIdentity) {
  engine::SceneObject* obj = engine::SceneObject::Create("native");
  auto* health = obj->AddComponent<Health>();
  // The same component is pushed in three ways: as a handle to its own type, as a handle to the
  // base type and as a base pointer. The script must see one userdata for all three, the same one
  // that GetComponent returns.
  state_->SetGlobal("fromCpp", engine::Handle<Health>(health));
  state_->SetGlobal("asComponent", engine::Handle<engine::Component>(health));
  state_->SetGlobal("asPointer", static_cast<engine::Component*>(health));
  EXPECT_EQ(
      Run("return rawequal(fromCpp, asComponent) and rawequal(fromCpp, asPointer) and "
          "rawequal(Engine.SceneObject.Find('native'):GetComponent(Test.Health), fromCpp) and fromCpp.hp"),
      "10");
  // Pushed as its base type, the object is still seen as its registered class.
  EXPECT_EQ(Run("asComponent:Hit(4) return asComponent.hp"), "6");
  // Hit(4) from Lua took 10 to 6 on the C++ object itself, so the userdata refers to the component
  // and holds no copy.
  EXPECT_EQ(health->hp, 6);
  // A dead handle pushes nil.
  engine::Handle<Health> kept(health);
  // Takes effect at once, without a Step. From here on health dangles, and just the handle may be
  // used.
  engine::Object::DestroyImmediate(obj);
  state_->SetGlobal("dead", kept);
  EXPECT_EQ(Run("return dead"), "nil");
}

// Vectors and colors have value semantics in scripts, unlike scene objects and components, which
// are shared by reference.
TEST_F(EngineLuaTest, ValueTypes) {
  // Reading localPosition yields a copy, so changing p.x leaves the transform at 0, and a script
  // must assign the whole vector back to move an object. Multiplication binds tighter than
  // addition: (1, 2, 3) + (2, 2, 2) gives 3, 4 and 5, joined as "345". The color case joins the
  // default alpha 1 and green 0.5 into "10.5".
  const Case cases[] = {
      {"fields", "local v = Engine.Vector3(1, 2) v.z = 4 return v.x + v.y + v.z", "7"},
      {"value equality", "return Engine.Vector3(1, 2, 3) == Engine.Vector3(1, 2, 3)", "true"},
      {"values are copies",
       "local o = Engine.SceneObject('v') local p = o.transform.localPosition p.x = 9 return "
       "o.transform.localPosition.x",
       "0"},
      {"arithmetic",
       "local v = Engine.Vector3(1, 2, 3) + Engine.Vector3(1, 1, 1) * 2 return v.x .. v.y .. v.z", "345"},
      {"unary minus", "return (-Engine.Vector2(1, 2)).y", "-2"},
      {"tostring", "return tostring(Engine.Vector3(1, 2.5, 0))", "Vector3(1, 2.5, 0)"},
      {"color", "local c = Engine.Color(1, 0.5, 0) return c.a .. c.g", "10.5"},
      {"wrong value type", "Engine.SceneObject('w').transform.position = Engine.Color(1, 1, 1)",
       "error: case.lua:1: Engine.Transform.position: expected Engine.Vector3, got Engine.Color"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.name;
}

TEST_F(EngineLuaTest, ValuesPassFromCppToLuaFunctions) {
  state_->DoString("function sum(v) return v.x + v.y + v.z end");
  // The vector crosses into Lua as an argument and the sum returns as a float. 1 + 2 + 3 is exact
  // in floating point, so plain equality is enough.
  EXPECT_EQ(state_->GetFunction("sum").Invoke<float>(engine::Vector3(1, 2, 3)), 6.0f);
}

TEST_F(EngineLuaTest, ServicesForScripts) {
  // Three frames must pass first, as the frame count case expects 3.
  Step(3, 0.02f);
  // The settings case joins three reads: the stored 1, the stored "v" and the default 7 for a key
  // that was not set, giving "1v7".
  const Case cases[] = {
      {"frame count", "return Engine.Time.frame", "3"},
      {"time scale", "Engine.Time.scale = 0.5 return Engine.Time.scale", "0.5"},
      {"read-only time", "Engine.Time.now = 1", "error: case.lua:1: Engine.Time.now is read-only"},
      {"static class", "Engine.Time()",
       "error: case.lua:1: Engine.Time cannot be constructed from scripts"},
      {"screen", "return Engine.Screen.width .. 'x' .. Engine.Screen.height", "1280x720"},
      {"platform", "return Engine.Application.platform", "desktop"},
      {"settings",
       "Engine.Settings.SetInt('ZOLK_BackSound', 1) Engine.Settings.SetString('k', 'v') "
       "return Engine.Settings.GetInt('ZOLK_BackSound', 0) .. Engine.Settings.GetString('k') .. "
       "Engine.Settings.GetInt('none', 7)",
       "1v7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.name;
  // The scale set by a script in the loop is still in force, and reading it from C++ shows that it
  // reached the engine's clock.
  EXPECT_EQ(engine_->GetTime().Scale(), 0.5f);
}

TEST_F(EngineLuaTest, ConsoleAndPrint) {
  // print joins its arguments with tabs into one log message and writes nil out as text, so an
  // argument after a nil is not lost.
  Run("print('hello', 1, nil, true) Engine.Console.Warning('careful') Engine.Console.Error('bad')");
  EXPECT_EQ(Texts(engine::MessageType::kLog), std::vector<std::string>{"hello\t1\tnil\ttrue"});
  EXPECT_EQ(Texts(engine::MessageType::kWarning), std::vector<std::string>{"careful"});
  EXPECT_EQ(Texts(engine::MessageType::kError), std::vector<std::string>{"bad"});
}

TEST_F(EngineLuaTest, QuitCarriesTheExitCode) {
  // Quit records a request and returns, which lets the test go on and read both the flag and the
  // code.
  Run("Engine.Application.Quit(3)");
  EXPECT_TRUE(engine_->GetApplication().QuitRequested());
  EXPECT_EQ(engine_->GetApplication().ExitCode(), 3);
}

}  // namespace
