// Scripts deliver pointer events by handler name, with a table or a PointerEventData value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/binder.h"
#include "engine/ui/pointer_handlers.h"
#include "tests/bridge/engine_fixture.h"

namespace {

using engine::PointerEventData;

// Records pointer events as text, so that scripts sending them by handler name can be checked by
// comparing strings. The fixture binds this component to Lua and puts one on a scene object; a
// script's Execute, Click or Drag reaches the C++ handlers, which append to the log that later
// scripts read back. The log is never cleared, so expectations within one test include the earlier
// entries.
class Pad : public engine::Component, public engine::PointerClickHandler, public engine::PointerDownHandler {
 public:
  void OnPointerClick(PointerEventData& d) override { Note("click", d); }
  void OnPointerDown(PointerEventData& d) override {
    Note("down", d);
    // Marks the event as used through the reference, which is what scripts later see as `used` on
    // their table or value. The click handler leaves it unset.
    d.Use();
  }
  std::string log;

 private:
  void Note(const char* what, const PointerEventData& d) {
    char buffer[160];
    // %g prints whole floats without decimals, so 3.0f appears as "3" in the expected strings.
    std::snprintf(buffer, sizeof buffer, "%s pos=%g,%g delta=%g,%g press=%g,%g button=%d;", what,
                  d.position.x, d.position.y, d.delta.x, d.delta.y, d.pressPosition.x, d.pressPosition.y,
                  static_cast<int>(d.button));
    log += buffer;
  }
};

class UiScripts : public bridge_test::EngineLuaTest {
 protected:
  UiScripts() {
    bridge::Binder binder(*state_);
    // The class must be bound before the next line runs, since that script names Test.Pad. obj and
    // pad are Lua globals there, so they outlast the chunk and serve the tests' own scripts.
    binder.Class<Pad, engine::Component>("Test.Pad").ReadOnlyField("log", &Pad::log);
    Run("obj = Engine.SceneObject('Button'); pad = obj:AddComponent(Test.Pad)");
  }
};

TEST_F(UiScripts, ExecuteTakesATableOrAnEventDataValue) {
  // Execute returns the number of handlers called. The three points are given in the three
  // accepted forms: a Vector2, a table with x and y, and a plain pair.
  EXPECT_EQ(
      Run("return Engine.UI.EventSystem.Execute(obj, 'OnPointerClick', "
          "{position = Engine.Vector2(3, 4), delta = {x = 1, y = 2}, pressPosition = {7, 8}, button = 1})"),
      "1");
  EXPECT_EQ(Run("return pad.log"), "click pos=3,4 delta=1,2 press=7,8 button=1;");

  // The press position defaults to the position; a handler's Use shows in the caller's table.
  EXPECT_EQ(Run("local t = {position = Engine.Vector2(5, 6)}; Engine.UI.EventSystem.Execute(obj, "
                "'OnPointerDown', t);"
                "return tostring(t.used) .. ' ' .. pad.log"),
            "true click pos=3,4 delta=1,2 press=7,8 button=1;down pos=5,6 delta=0,0 press=5,6 button=0;");

  EXPECT_EQ(
      Run("local d = Engine.UI.PointerEventData(); d.position = Engine.Vector2(9, 9); d.button = "
          "Engine.UI.PointerButton.Middle; local n = Engine.UI.EventSystem.Execute(obj, 'OnPointerDown', d);"
          "return n .. ' ' .. tostring(d.used)"),
      "1 true");
  // A known event without a handler on the object gives 0 and no error, whereas an unknown name
  // such as 'OnTap' is an error.
  EXPECT_EQ(Run("return Engine.UI.EventSystem.Execute(obj, 'OnPointerUp', {})"), "0");
  EXPECT_EQ(Run("return Engine.UI.EventSystem.Execute(obj, 'OnPointerClick')"), "1");
}

TEST_F(UiScripts, BadNamesAndBadFieldsAreScriptErrors) {
  EXPECT_NE(Run("Engine.UI.EventSystem.Execute(obj, 'OnTap', {})")
                .find("Execute failed for 'OnTap': unknown event"),
            std::string::npos);
  EXPECT_NE(Run("Engine.UI.EventSystem.Execute(obj, 'OnPointerClick', {position = 'here'})")
                .find("Execute failed for 'position': expected a Vector2"),
            std::string::npos);
  // The bad position was rejected before any handler ran, so nothing was logged.
  EXPECT_EQ(Run("return pad.log"), "");
}

TEST_F(UiScripts, ClickAndDragPlayWholeGestures) {
  EXPECT_EQ(Run("Engine.UI.EventSystem.Click(obj, Engine.Vector2(1, 2)); return pad.log"),
            "down pos=1,2 delta=0,0 press=1,2 button=0;click pos=1,2 delta=0,0 press=1,2 button=0;");
  EXPECT_EQ(Run("return Engine.UI.EventSystem.HasHandler(obj, 'OnPointerClick')"), "true");
  EXPECT_EQ(Run("return Engine.UI.EventSystem.HasHandler(obj, 'OnDrag')"), "false");
  // The first two entries are left from Click. The drag adds just its press at the start point:
  // Pad handles no drag events, and no click follows.
  EXPECT_EQ(
      Run("Engine.UI.EventSystem.Drag(obj, Engine.Vector2(0, 0), Engine.Vector2(4, 0), 2); return pad.log"),
      "down pos=1,2 delta=0,0 press=1,2 button=0;click pos=1,2 delta=0,0 press=1,2 button=0;"
      "down pos=0,0 delta=0,0 press=0,0 button=0;");
}

}  // namespace
