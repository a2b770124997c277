// The framework's pointer and drag forwarders hear gestures routed from input by hit test, on the real
// boot's canvas, exactly as they hear events delivered to them directly.
#include <gtest/gtest.h>

#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

TEST_F(ComponentsTest, RoutedTapsAndDragsReachTheLuaForwardersUnderThePointer) {
  Eval(R"(
    local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
    local function Box(name, parent, at)
      local o = Engine.SceneObject(name)
      o.transform:SetParent(parent.transform, false)
      local r = o:AddComponent(Engine.UI.LayoutRect)
      r.sizeBeyondAnchors = Engine.Vector2(200, 200)
      r.anchoredPosition = at
      r.pickable = true
      return r
    end
    button = Box('Button', canvas.rect, Engine.Vector2(-200, 0))
    knob = Box('Knob', canvas.rect, Engine.Vector2(200, 0))
    H.AddLuaPointerHandler(button.sceneObject, 'btn', rec('btn'))
    H.AddLuaDragHandlers(knob.sceneObject, {'OnBeginDrag', 'OnDrag', 'OnEndDrag'},
                         {rec('begin'), function(d) calls[#calls + 1] = 'drag' end, rec('end')})
    left = button:LocalToScreen(Engine.Vector2(0, 0))
    right = knob:LocalToScreen(Engine.Vector2(0, 0))
    Engine.Input.PointerDown(left)
    Engine.Input.PointerUp(left)
  )");
  Step();
  const std::string tap = Get("return joined()");
  EXPECT_NE(tap.find("btn:OnPointerDown"), std::string::npos) << tap;
  EXPECT_NE(tap.find("btn:OnPointerClick"), std::string::npos) << tap;
  Eval("Engine.Input.Swipe(right, right + Engine.Vector2(60, 0), 3)");
  Step(5);
  const std::string drag = Get("return joined()");
  // The mouse leaving the button on its way is the button's exit; the knob gets the whole drag.
  EXPECT_NE(drag.find("btn:OnPointerExit"), std::string::npos) << drag;
  EXPECT_NE(drag.find("begin:"), std::string::npos) << drag;
  EXPECT_NE(drag.find("drag,drag,drag,end:"), std::string::npos) << drag;
}

}  // namespace
}  // namespace CorvaneFramework::testing
