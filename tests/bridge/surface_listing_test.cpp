// The binder's own listing of what it registered, and nested classes registered before their outer one.
#include "bridge/script_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_state.h"
#include "tests/bridge/example_bindings.h"

namespace {

// Empty types that serve only to tell the two registrations apart. Inner is not nested in C++; the
// nesting comes from the dotted names given to the binder.
struct Outer {};
struct Inner {};

std::string Describe(const bridge::ClassSurface& cls) {
  std::string text = cls.name + " [" + cls.source + "]" + (cls.constructible ? " new" : "") +
                     (cls.isStatic ? " static" : "");
  for (const std::string& base : cls.bases) text += " <" + base;
  for (const bridge::MemberSurface& m : cls.members) {
    text += " " + m.name + ":" + bridge::AccessText(m);
    if (m.overloads > 1) text += "x" + std::to_string(m.overloads);
    if (m.declaredBy != cls.name) text += "@" + m.declaredBy;
  }
  return text;
}

TEST(SurfaceListing, ListsClassesMembersKindsAndSourcesInRegistrationOrder) {
  bridge::LuaState state;
  {
    // The binder is gone before the listing is read, so the listing has to live with the state.
    bridge::Binder binder(state);
    binder.SetSource("examples");
    example::RegisterExampleBindings(binder);
    // Changing the source now shows that touching a known class again neither lists it twice nor
    // moves it: Shape is still expected once, first, and under "examples".
    binder.SetSource("late");
    // A member registered again under a taken name replaces the earlier one, in Lua and in the listing.
    binder.Class<example::Shape>("Example.Geometry.Shape").Property("Kind", &example::Shape::Kind);
  }
  std::vector<std::string> described;
  for (const auto& cls : bridge::RegisteredClasses(state)) described.push_back(Describe(cls));
  const std::vector<std::string> expected = {
      "Example.Geometry.Shape [examples] new Kind:read-only Area:method width:read/write height:read/write",
      "Example.Geometry.Square [examples] new <Example.Geometry.Shape side:read-only "
      "Kind:read-only@Example.Geometry.Shape Area:method@Example.Geometry.Shape "
      "width:read/write@Example.Geometry.Shape height:read/write@Example.Geometry.Shape",
      "Example.Account [examples] new owner:read-only balance:read-only pin:write-only id:read/write "
      "tags:read/write CheckPin:method Deposit:methodx3 Split:method OnChange:method SetListener:method "
      "Notify:method Describe:method",
      "Example.Bytes [examples] static Reverse:function Count:function Histogram:function Fail:function "
      "Wide:function Unsigned:function Small:function level:read/write sink:write-only VERSION:read-only",
  };
  // Comparing whole vectors also checks the order of classes and members; Square's own side comes
  // before what it inherits.
  EXPECT_EQ(described, expected);
  // What the listing says is what scripts meet.
  auto results = state.DoString(
      "local s = Example.Geometry.Shape() return tostring(pcall(function() s.Kind = 1 end)), s.Kind", "=case");
  EXPECT_EQ(results.at(0).String(), "false");
}

// Inner's registration needs something at Example.Outer to hang from before that class exists.
// Registering Outer afterwards must keep what is already there, or Inner would be lost to scripts.
// Calling Example.Outer.Inner() checks that its constructor survived as well, not just its name.
TEST(SurfaceListing, ANestedClassRegisteredBeforeItsOuterClassStaysReachable) {
  bridge::LuaState state;
  {
    bridge::Binder binder(state);
    binder.Class<Inner>("Example.Outer.Inner").Constructor<>();
    binder.Class<Outer>("Example.Outer").Constructor<>();
  }
  auto results = state.DoString(
      "return tostring(Example.Outer.Inner), tostring(Example.Outer), tostring(Example.Outer.Inner() ~= nil)",
      "=case");
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].String(), "class Example.Outer.Inner");
  EXPECT_EQ(results[1].String(), "class Example.Outer");
  EXPECT_EQ(results[2].String(), "true");
}

}  // namespace
