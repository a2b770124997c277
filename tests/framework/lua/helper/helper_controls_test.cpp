// Script functions bound to the events of UI controls through LuaHelper, on the real boot's canvas:
// replacing bindings keep one script listener, adding ones call every script; the graphics operations
// over images and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

// Runs script snippets against the booted canvas, has them bind recording functions to freshly
// made controls, then changes a control or moves the pointer and compares what was recorded.
// Control, defined in the set-up, hands back the object, the requested component and its
// LayoutRect, parented to the canvas and pickable so that pointer input can hit it. Tests pass
// values from one Eval to the next through Lua globals, since a chunk's locals end with it.
// Reading joined() also empties the record, so each expectation covers what happened since the
// previous read.
class HelperControlsTest : public ComponentsTest {
 protected:
  // The base set-up comes first because the chunk looks up the tagged canvas and needs a running
  // script state. Control and canvas are globals on purpose: every test below uses them from later
  // chunks.
  void SetUp() override {
    ComponentsTest::SetUp();
    Eval(R"(
      canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
      function Control(name, type)
        local o = Engine.SceneObject(name)
        o.transform:SetParent(canvas.rect.transform, false)
        local r = o:AddComponent(Engine.UI.LayoutRect)
        r.sizeBeyondAnchors = Engine.Vector2(160, 80)
        r.pickable = true
        return o, o:AddComponent(type), r
      end
    )");
  }
};

// The second AddClick displaces the first, so 'first' must not show up in the record. rawequal
// checks that the handler receives the very Lua value the script holds for the object, not a
// second wrapper around it.
TEST_F(HelperControlsTest, ClickingCallsOnlyTheLastBoundFunctionWithTheButtonsObject) {
  Eval(R"(
    buttonObj, button, rect = Control('OkButton', Engine.UI.Button)
    H.AddClick(buttonObj, rec('first'))
    H.AddClick(buttonObj, function(o) calls[#calls + 1] = 'second:' .. tostring(rawequal(o, buttonObj)) end)
    local at = rect:LocalToScreen(Engine.Vector2(0, 0))
    Engine.Input.PointerDown(at); Engine.Input.PointerUp(at)
  )");
  Step(2);
  EXPECT_EQ(Get("return joined()"), "second:true");
  // The pointer was released but not moved away, so it still rests on the button.
  EXPECT_EQ(Get("return H.CheckRayOverObject()"), "true");
}

// Here the Image is the pickable part, whereas Control marks the LayoutRect. The rect is 120 units
// high and reaches 60 above its centre, so the later move by 200 is meant to land on empty canvas.
TEST_F(HelperControlsTest, ThePointerIsOverAPickableImageAndNotOverEmptySpace) {
  Eval(R"(
    local o = Engine.SceneObject('Portrait')
    o.transform:SetParent(canvas.rect.transform, false)
    local r = o:AddComponent(Engine.UI.LayoutRect)
    r.sizeBeyondAnchors = Engine.Vector2(120, 120)
    o:AddComponent(Engine.UI.Image).pickable = true
    over = r:LocalToScreen(Engine.Vector2(0, 0))
    Engine.Input.PointerMove(over)
  )");
  Step();
  EXPECT_EQ(Get("return H.CheckRayOverObject()"), "true");
  Eval("Engine.Input.PointerMove(over + Engine.Vector2(0, 200))");
  Step();
  EXPECT_EQ(Get("return H.CheckRayOverObject()"), "false");
}

TEST_F(HelperControlsTest, SliderAndValueBindingsAddUpWhileToggleAndChangeBindingsReplace) {
  Eval(R"(
    sliderObj, slider = Control('Volume', Engine.UI.Slider)
    H.AddSliderEvent(sliderObj, function(o, v) calls[#calls + 1] = 'a:' .. v .. ':' .. tostring(rawequal(o, sliderObj)) end)
    H.AddSliderEvent(sliderObj, function(o, v) calls[#calls + 1] = 'b:' .. v end)
    slider.value = 0.5
  )");
  // Both listeners run, in the order they were bound, and the handler gets the object first and
  // the new value second.
  EXPECT_EQ(Get("return joined()"), "a:0.5:true,b:0.5");

  // Flipping isOn, rather than assigning a fixed value, guarantees a change whatever state the
  // toggle starts in. That is also why the check looks at the 't2:' prefix and not at the value
  // after it.
  Eval(R"(
    toggleObj, toggle = Control('Sound', Engine.UI.Toggle)
    H.AddToggleEvent(toggleObj, rec('t1'))
    H.AddToggleEvent(toggleObj, function(o, on) calls[#calls + 1] = 't2:' .. tostring(on) end)
    toggle.isOn = not toggle.isOn
  )");
  EXPECT_EQ(Get("return #calls == 1 and calls[1]:sub(1, 3) == 't2:'"), "true");
  // Throws away the toggle's entry so that it cannot appear in the text field's expected string.
  Eval("joined()");

  // The two change bindings differ in more than replacement. The AddInputFieldChanged handler gets
  // a single argument, counted with select so that even a nil would be seen, while
  // AddInputValueEvent handlers get the object and the text and accumulate.
  Eval(R"(
    fieldObj, field = Control('Name', Engine.UI.TextField)
    H.AddInputFieldChanged(fieldObj, rec('changedOld'))
    H.AddInputFieldChanged(fieldObj, function(...) calls[#calls + 1] = 'changed:' .. select('#', ...) end)
    H.AddInputValueEvent(fieldObj, function(o, text) calls[#calls + 1] = 'value1:' .. text end)
    H.AddInputValueEvent(fieldObj, function(o, text) calls[#calls + 1] = 'value2:' .. text end)
    H.AddEndEditEvent(fieldObj, function(o, text) calls[#calls + 1] = 'end:' .. text end)
    field.text = 'Ann'
    field:FinishEdit()
  )");
  EXPECT_EQ(Get("return joined()"), "changed:1,value1:Ann,value2:Ann,end:Ann");

  // The nil object is skipped without an error, which leaves two options. Values count from zero,
  // so 1 selects 'south'. Unlike the handlers above, this one receives the Choice component
  // itself, not the scene object.
  Eval(R"(
    choiceObj, choice = Control('Server', Engine.UI.Choice)
    H.AddDropdownItem(choiceObj, 'north')
    H.AddDropdownItem(choiceObj, 'south')
    H.AddDropdownItem(nil, 'west')
    H.AddDropdownEvent(choiceObj, function(c, i) calls[#calls + 1] = 'choice:' .. tostring(rawequal(c, choice)) .. ':' .. i end)
    choice.value = 1
  )");
  EXPECT_EQ(Get("return #choice.options .. ':' .. choice.chosenText"), "2:south");
  EXPECT_EQ(Get("return joined()"), "choice:true:1");
}

TEST_F(HelperControlsTest, NullArgumentsBindNothingAndMissingControlsAreScriptErrors) {
  Eval("plain = Control('Plain', Engine.UI.LayoutRect)");
  // The middle call shows the order of the checks: 'plain' has no Button, yet a nil function ends
  // the call quietly before the missing control could raise an error.
  EXPECT_EQ(Get("H.AddClick(nil, rec('x')); H.AddClick(plain, nil); H.AddSliderEvent(nil, nil); return 'ok'"), "ok");
  struct Case {
    const char* operation;
    const char* component;
  } cases[] = {
      {"AddClick", "Button"},          {"AddToggleEvent", "Toggle"},     {"AddSliderEvent", "Slider"},
      {"AddInputFieldChanged", "TextField"}, {"AddEndEditEvent", "TextField"}, {"AddInputValueEvent", "TextField"},
      {"AddDropdownEvent", "Choice"},
  };
  // pcall turns the script error into a value, and the whole message is compared, so it must carry
  // no source position in front. For the first case it reads "AddClick failed for 'Plain': no
  // Button".
  for (const Case& c : cases) {
    EXPECT_EQ(Get(std::string("local ok, e = pcall(H.") + c.operation + ", plain, rec('x')); return e"),
              std::string(c.operation) + " failed for 'Plain': no " + c.component);
  }
}

TEST_F(HelperControlsTest, ImageAndTextMaterialsRenderTexturesAndLocalisedTexts) {
  Eval(R"(
    panel = Control('Panel', Engine.UI.Image)
    local function Under(name, parent, type)
      local o = Engine.SceneObject(name); o.transform:SetParent(parent.transform, false)
      return o, o:AddComponent(type)
    end
    iconObj, icon = Under('Icon', panel, Engine.UI.Image)
    offObj, off = Under('Off', panel, Engine.UI.Image)
    offObj:SetActive(false)
    labelObj, label = Under('Label', panel, Engine.UI.Text)
    gray = Engine.Render.Material('UI/Gray')
    H.SetChildrenImageMaterial(panel, gray, false)
  )");
  // With the flag false, the root's own image and the active child take the material, the inactive
  // child is passed over, and the text is left alone because it is not an image.
  EXPECT_EQ(Eval("return rawequal(icon.material, gray), rawequal(panel:GetComponent(Engine.UI.Image).material, gray), "
                 "off.material == nil, label.material == nil"),
            (std::vector<std::string>{"true", "true", "true", "true"}));
  // The same call with true also reaches the inactive child.
  EXPECT_EQ(Get("H.SetChildrenImageMaterial(panel, gray, true); return rawequal(off.material, gray)"), "true");
  EXPECT_EQ(Get("H.SetChildrenTextMaterial(panel, gray, false); return rawequal(label.material, gray)"), "true");

  Eval(R"(
    rawObj, raw = Control('Raw', Engine.UI.TextureImage)
    cam = Engine.SceneObject('RawCamera'):AddComponent(Engine.Render.Camera)
    rt = H.CreateRenderTexture(16, 8, raw, cam)
  )");
  // One call creates the texture and wires both ends: the camera draws into the same object that
  // the UI image shows.
  EXPECT_EQ(Get("return rawequal(raw.texture, rt) and rawequal(cam.targetTexture, rt)"), "true");

  // The action is installed before the TextLocation component exists, so it is in place whenever
  // the component asks for its text. It receives the text component and the key, and is itself
  // responsible for writing the result.
  Eval(R"(
    H.SetAutoLocationTextAction(function(text, key) text.text = 'text of ' .. key end)
    titleObj, title = Control('Title', Engine.UI.Text)
    titleObj:AddComponent(F.TextLocation).textKey = 'title'
  )");
  Step(2);
  EXPECT_EQ(Get("return title.text"), "text of title");
}

}  // namespace
}  // namespace CorvaneFramework::testing
