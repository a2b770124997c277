// Press, long press, double tap, tap-through, field limit, invisible targets and tilt, driven by scripted
// pointer input on the real boot with frames of 0.125 s.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_router.h"
#include "framework/ui/empty_graphics.h"
#include "framework/ui/hall_input_ctrl.h"
#include "framework/ui/input_text_limit.h"
#include "framework/ui/press_buttons.h"
#include "tests/framework/ui/widgets_fixture.h"

namespace CorvaneFramework::testing {
namespace {

// Reading joined() also empties the list of recorded calls: once "down" has been read, the release
// gives "up" and not "down,up". Each expectation therefore covers just the calls since the
// previous read, and an extra read would swallow calls that a later check needs.
TEST_F(WidgetsTest, ButtonDownCallsOnPressAndRelease) {
  Eval(R"(
    local o, at = Box('Btn')
    b = o:AddComponent(F.ButtonDown)
    b:AddCallBack(rec('down'), rec('up'))
    Engine.Input.PointerDown(at)
  )");
  // Scripted pointer input reaches the component when a frame runs, so a frame must pass between
  // the input and the check.
  Frames();
  EXPECT_EQ(Get("return joined()"), "down");
  Eval("Engine.Input.PointerUp(Engine.Vector2(0, 0))");
  Frames();
  // The up goes to the pressed element even when released elsewhere.
  EXPECT_EQ(Get("return joined()"), "up");
  // Calling the handlers directly bypasses the pointer routing. The callbacks run inside the call,
  // so no frame is needed before the read.
  Eval("b:OnPointerDown(Engine.UI.PointerEventData()); b:OnPointerUp(Engine.UI.PointerEventData())");
  EXPECT_EQ(Get("return joined()"), "down,up");
}

struct HoldCase {
  const char* name;
  int heldFrames;  // frames of 0.125 s between down and up
  bool slideOff;   // leave the element instead of releasing on it
  // The calls as joined() lists them, in order and separated by commas; an empty string means that
  // neither callback ran.
  const char* expected;
};

class ButtonExtensionHold : public WidgetsTest, public ::testing::WithParamInterface<HoldCase> {};

// The press callback runs while the pointer is still held, once the held time exceeds the duration
// of 1 s. The end callback runs only if the press callback did, so a hold that is too short
// reports nothing at all.
TEST_P(ButtonExtensionHold, CallsPressOnceAfterTheDurationAndEndOnceAtRelease) {
  const HoldCase& c = GetParam();
  Eval(R"(
    local o, at = Box('Hold')
    ext = o:AddComponent(ButtonExtension)
    ext:SetOnPressLuaFunc(rec('press'))
    ext:SetOnEndPressLuaFunc(rec('end'))
    ext:SetPressDurationTime(1)
    here = at
    Engine.Input.PointerDown(at)
  )");
  Frames(c.heldFrames);
  // The move gets a frame of its own, so the pointer has left the element before the up arrives.
  // Leaving and releasing could both end the press, yet the slideOff case expects a single "end".
  if (c.slideOff) {
    Eval("Engine.Input.PointerMove(here + Engine.Vector2(300, 0))");
    Frames();
  }
  Eval(c.slideOff ? "Engine.Input.PointerUp(here + Engine.Vector2(300, 0))" : "Engine.Input.PointerUp(here)");
  // The spare frames after the release would reveal a late press or a second end call.
  Frames(3);
  EXPECT_EQ(Get("return joined()"), c.expected);
  // Both flags must be down again in all the cases, including those where the press callback never
  // ran; a flag left set would carry over into the next press.
  auto* ext = Obj("Hold").GetComponent<ButtonExtension>();
  EXPECT_FALSE(ext->isDown || ext->isPress);
}

// 0.125 is a power of two, so eight frames add up to exactly 1.0 with no rounding. That makes the
// "exactly" case a dependable check that the comparison is strict.
INSTANTIATE_TEST_SUITE_P(Holds, ButtonExtensionHold,
                         ::testing::Values(HoldCase{"short", 7, false, ""},         // 0.875 s
                                           HoldCase{"long", 10, false, "press,end"},  // 1.25 s
                                           HoldCase{"exactly", 8, false, ""},       // 1.0 s is not beyond
                                           HoldCase{"slideOff", 10, true, "press,end"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The weak probe tells whether the component still holds the function. Clearing f drops the
// script's own reference, which leaves the onPress field to keep the function alive until the
// object is destroyed.
TEST_F(WidgetsTest, ButtonExtensionFieldsAreScriptVisibleAndReleasedAtDestruction) {
  Eval(R"(
    local o = Box('Ext')
    ext = o:AddComponent(ButtonExtension)
    local f = function() end
    probe = weak(f)
    ext.onPress = f
    ext.pressDurationTime = 0.25
    f = nil
    ext:OnPointerDown(Engine.UI.PointerEventData())
    ext:OnPointerClick(Engine.UI.PointerEventData())
  )");
  EXPECT_EQ(Get("return ext.pressDurationTime"), "0.25");
  // Three frames make 0.375 s, beyond the 0.25 s set above. The OnPointerClick call that followed
  // the down did not cancel the hold, so isPress becomes true.
  Frames(3);
  EXPECT_TRUE(Obj("Ext").GetComponent<ButtonExtension>()->isPress);
  EXPECT_EQ(Get("return tostring(released(probe))"), "false");
  // The probe is read only after a further frame, which gives the destruction time to finish and
  // drop the function.
  Eval("Engine.Object.Destroy(ext.sceneObject)");
  Frames();
  EXPECT_EQ(Get("return tostring(released(probe))"), "true");
}

struct LongPressCase {
  const char* name;
  int heldFrames;
  // Any value other than 0 also adds a frame to the hold, because the movement is processed before
  // the release: movedTap is down for 2 + 1 frames.
  float moveBy;  // pointer movement before the release
  const char* expected;
};

class LongPressRun : public WidgetsTest, public ::testing::WithParamInterface<LongPressCase> {};

// The fifth callback counts its calls instead of recording them, so repeats don't clutter the
// list. Movement matters only to the tap: movedTap loses its click, while movedLong still reports
// both "long" and "end".
TEST_P(LongPressRun, TapLongPressRepeatAndEnd) {
  const LongPressCase& c = GetParam();
  Eval(R"(
    local o, at = Box('Card')
    lp = o:AddComponent(F.LongPressButton)
    lp:AddCallback(o, rec('click'), rec('long'), rec('end'), function() updates = (updates or 0) + 1 end)
    here = at
  )");
  // The press counts from the frame before it, so one frame passes with the button up.
  Frames();
  Eval("Engine.Input.PointerDown(here)");
  Frames(c.heldFrames);
  if (c.moveBy != 0) {
    Eval("Engine.Input.PointerMove(here + Engine.Vector2(" + std::to_string(c.moveBy) + ", 0))");
    Frames();
  }
  Eval("Engine.Input.PointerUp(here + Engine.Vector2(" + std::to_string(c.moveBy) + ", 0))");
  Frames(2);
  // The calls stand left of the bar and the number of repeats right of it. The counter stays nil
  // until the first repeat, hence the fallback to 0.
  EXPECT_EQ(Get("return joined() .. '|' .. tostring(updates or 0)"), c.expected);
  auto* lp = Obj("Card").GetComponent<LongPressButton>();
  EXPECT_FALSE(lp->isDown || lp->isUp || lp->isShowTips);
}

// Held frames count from the last frame before the press: n frames held is (n + 1) * 0.125 s at release.
INSTANTIATE_TEST_SUITE_P(Presses, LongPressRun,
                         ::testing::Values(LongPressCase{"tap", 2, 0, "click|0"},
                                           LongPressCase{"movedTap", 2, 5, "|0"},
                                           LongPressCase{"long", 10, 0, "long,end|0"},
                                           LongPressCase{"movedLong", 10, 5, "long,end|0"},
                                           // held frames 17 to 21 (the release frame) are beyond 2 s: five repeats
                                           LongPressCase{"repeat", 20, 0, "long,end|5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsTest, LongPressLogsThePressPosition) {
  Eval("local o, at = Box('P', Engine.Vector2(0, 0), Engine.Vector2(100, 100)); lp = o:AddComponent(F.LongPressButton); here = at; Engine.Input.PointerDown(at)");
  Frames();
  // The expected text is built from the position the layout really gave, in the same %g form as
  // the log, so the check does not depend on where the box lies on the screen.
  const std::string at = Get("return string.format('(%g, %g)', here.x, here.y)");
  EXPECT_EQ(ConsoleCount("onPointerDown1111" + at), 1) << at;
  EXPECT_TRUE(Obj("P").GetComponent<LongPressButton>()->isDown);
}

// The object is a plain one without a box, and taps at (5, 5) still count, so the component does
// not need the pointer to hit its element.
TEST_F(WidgetsTest, DoubleClickNeedsTwoReleasesWithinHalfASecond) {
  // Releases at frames 1, 4 (0.375 s later: a pair), 10, 16 (0.75 s: none, the count resets), 17 (a first
  // release again) and 19 (a pair with 17).
  Eval("dc = Engine.SceneObject('Taps'):AddComponent(F.DoubleClick); dc:AddCallback(rec('double'))");
  std::string seen;
  const int releases[] = {1, 4, 10, 16, 17, 19};
  int next = 0;
  for (int frame = 0; frame <= 20; ++frame) {
    // The tap is queued before the frame it belongs to: with frame at 0 the next frame is number
    // 1, the first entry. Testing next < 6 first keeps the index inside the array once the six
    // taps are used up.
    if (next < 6 && releases[next] == frame + 1) {
      Eval("Engine.Input.PointerDown(Engine.Vector2(5, 5)); Engine.Input.PointerUp(Engine.Vector2(5, 5))");
      ++next;
    }
    Frames();
    const std::string got = Get("return joined()");
    // Calls are tagged with the frame that produced them. Had the late release at 16 started a new
    // pair, the one at 17, only 0.125 s later, would have added "17:double".
    if (!got.empty()) seen += std::to_string(frame + 1) + ":" + got + " ";
  }
  EXPECT_EQ(seen, "4:double 19:double ");
}

// The mask is created last and covers three smaller boxes. It takes the tap itself and remembers
// it, and the script then decides whether to pass it on to what lies below. Without a remembered
// tap PressEvent raises an error, which pcall catches here.
TEST_F(WidgetsTest, UIPermeateReportsLocalTapsAndPressesTheButtonUnderIt) {
  Eval(R"(
    local b = Box('Under', Engine.Vector2(0, 0), Engine.Vector2(100, 100))
    btn = b:AddComponent(Test.Button)
    local l = Box('Label', Engine.Vector2(0, 0), Engine.Vector2(100, 100))
    local t = Box('Named', Engine.Vector2(0, 0), Engine.Vector2(100, 100))
    tog = t:AddComponent(Test.Toggle)
    local m, at = Box('Mask', Engine.Vector2(0, 0), Engine.Vector2(400, 400))
    mask = m:AddComponent(F.UIPermeate)
    local ok, err = pcall(function() mask:PressEvent() end)
    early = tostring(ok) .. ' ' .. tostring(err)
    mask:SetClickCallBack(function(p) calls[#calls + 1] = 'tap ' .. p.x .. ' ' .. p.y end)
    Engine.Input.PointerDown(at + Engine.Vector2(10, -20))
    Engine.Input.PointerUp(at + Engine.Vector2(10, -20))
  )");
  EXPECT_NE(Get("return early").find("false"), std::string::npos);
  EXPECT_NE(Get("return early").find("no tap"), std::string::npos) << Get("return early");
  Frames();
  // The callback receives the tap in the mask's local coordinates, so the offset added to the box
  // position comes back unchanged.
  EXPECT_EQ(Get("return joined()"), "tap 10 -20");
  // The remembered tap at (10, -20) lies inside the 100x100 boxes below, which reach 50 to each
  // side. The button is submitted although the toggle's box covers the same point, as the toggle
  // count of 1 further down confirms.
  Eval("mask:PressEvent()");
  EXPECT_EQ(Get("return btn.submits"), "1");
  // Label is found under the tap but has neither a button nor a toggle, so there is nothing to
  // submit and the result is false.
  EXPECT_EQ(Get("return tostring(mask:PressEventByName('Label'))"), "false");
  EXPECT_EQ(Get("return tostring(mask:PressEventByName('Named'))"), "true");
  EXPECT_EQ(Get("return tog.submits"), "1");
  // This entry submits buttons only: the button goes from 1 to 2, while the toggle stays at 1.
  Eval("mask:SubmitButtonEvent(btn.sceneObject); mask:SubmitButtonEvent(tog.sceneObject)");
  EXPECT_EQ(Get("return btn.submits .. ' ' .. tog.submits"), "2 1");
  // These handlers only have to accept event data; nothing is read afterwards.
  Eval("mask:OnSubmit(Engine.UI.PointerEventData()); mask:OnPointerDown(Engine.UI.PointerEventData())");
}

// The limit is measured in GB2312 bytes, where a letter takes one and a Chinese character two.
// Eleven letters fit into 12, and one Chinese character more makes 13. The character that crosses
// the limit stays in the text, and further typing is then refused.
TEST_F(WidgetsTest, InputTextLimitRemovesSpacesAndFreezesPastTheByteLimit) {
  Eval(R"(
    local o = Engine.SceneObject('Name')
    field = o:AddComponent(Test.TextField)
    field.limit = 12
  )");
  Obj("Name").AddComponent<InputTextLimit>();
  Frames();
  Eval("field:Type('a b')");
  EXPECT_EQ(Get("return field.text"), "ab");
  Eval("field.text = ''; field:Type('abcdefghijk')");
  EXPECT_EQ(Get("return field.limit"), "12");
  Eval("field:Type('中')");
  EXPECT_EQ(ConsoleCount("当前超出最大字符 13"), 1);
  EXPECT_EQ(Get("return field.text .. ' ' .. field.limit"), "abcdefghijk中 12");
  // The field holds 12 characters but 13 bytes, so the x is dropped.
  Eval("field:Type('x')");
  EXPECT_EQ(Get("return field.text"), "abcdefghijk中");
  // An emoji is not in GB2312 and counts as one byte.
  Eval("field.text = ''; field.limit = 12; field:Type('abcdefghij😀')");
  EXPECT_EQ(ConsoleCount("当前超出最大字符 11"), 0);
  EXPECT_EQ(Get("return field.limit"), "12");
}

// A limit of 0 means no limit: sixteen letters pass without a message, and the spaces are still
// taken out.
TEST_F(WidgetsTest, InputTextLimitOfZeroOnlyRemovesSpaces) {
  Eval("local o = Engine.SceneObject('Free'); free = o:AddComponent(Test.TextField)");
  Obj("Free").AddComponent<InputTextLimit>();
  Frames();
  Eval("free:Type('a b c d e f g h i j k l m n o p')");
  EXPECT_EQ(Get("return free.text .. ' ' .. free.limit"), "abcdefghijklmnop 0");
  EXPECT_EQ(ConsoleCount("当前超出最大字符"), 0);
}

// A character outside GB2312 and a byte that is not valid UTF-8 both count as one, so the count is
// defined for broken input as well. RemoveSpaces takes out the blank only and leaves the tab.
TEST(Gb2312Bytes, CountsAsTheLimitDoes) {
  struct Case {
    const char* text;
    std::size_t bytes;
  } cases[] = {{"", 0}, {"abc", 3}, {"中文", 4}, {"a中", 3}, {"\xF0\x9F\x98\x80", 1}, {"\xFF", 1}};
  for (const Case& c : cases) EXPECT_EQ(EncodeGb2312(c.text).size(), c.bytes) << c.text;
  EXPECT_EQ(RemoveSpaces(" a  b\tc "), "ab\tc");
}

TEST_F(WidgetsTest, EmptyGraphicsCatchHitsAndDrawNothing) {
  Eval(R"(
    local _, at = Box('Blocker', Engine.Vector2(0, 0), Engine.Vector2(100, 100))
    here = at
  )");
  engine::SceneObject& blocker = Obj("Blocker");
  // With the box itself not pickable, the first hit test finds nothing, so later hits can come
  // only from the graphics added below.
  blocker.GetComponent<engine::LayoutRect>()->SetPickable(false);
  const std::string xy = Get("return here.x .. ' ' .. here.y");
  // stof stops at the blank, which yields x; the second call starts just behind the blank and
  // yields y.
  const engine::Vector2 at{std::stof(xy), std::stof(xy.substr(xy.find(' ') + 1))};
  EXPECT_EQ(engine::PointerRouter::HitTest(host_.Engine(), at), nullptr);
  auto* empty = blocker.AddComponent<EmptyButton>();
  EXPECT_EQ(engine::PointerRouter::HitTest(host_.Engine(), at), &blocker);
  empty->SetEnabled(false);
  EXPECT_EQ(engine::PointerRouter::HitTest(host_.Engine(), at), nullptr);
  // The first graphic is still disabled here, so this hit belongs to the new component alone.
  blocker.AddComponent<Empty4Raycast>();
  EXPECT_EQ(engine::PointerRouter::HitTest(host_.Engine(), at), &blocker);
}

// The elements must exist before the component is added, because it looks up its paths at that
// moment: the warnings are counted without a frame in between. At() creates only the missing parts
// of a path, so siblings share their parents.
TEST_F(WidgetsTest, HallLayersDriftWithTiltAndBackToTheOrigin) {
  Eval(R"(
    hall = Engine.SceneObject('Hall')
    local function At(path)
      local parent = hall.transform
      for part in path:gmatch('[^/]+') do
        local child = parent:Find(part)
        if not child then
          local o = Engine.SceneObject(part)
          o.transform:SetParent(parent, false)
          child = o.transform
        end
        parent = child
      end
    end
    for _, p in ipairs({'HallBg/1/Image', 'HallBg/2/Image', 'HallBg/3/Image', 'HallBg/4/Image',
                        'HallItem/Dungeon/Panel', 'HallItem/Pvp/Panel', 'HallItem/Pub/Panel'}) do At(p) end
    ctrl = hall:AddComponent(F.HallInputCtrl)
  )");
  // Four of the eleven paths are missing: each is warned about once and skipped.
  EXPECT_EQ(ConsoleCount("HallInputCtrl: no element at HallItem/Market/Panel"), 1);
  EXPECT_EQ(Get("return #ctrl.uiConfigs .. ' ' .. #ctrl.uiConfigs[4].uis .. ' ' .. ctrl.sensitivity"), "4 2 15");
  engine::Input::Of(host_.Engine()).SetAcceleration({0.5f, 0, 0});
  Frames(2);
  EXPECT_EQ(Get("return tostring(ctrl.start)"), "true");
  auto* layer1 = Obj("Hall").GetTransform().Find("HallBg/1/Image");
  auto* layer4 = Obj("Hall").GetTransform().Find("HallBg/4/Image");
  // Layer 1 has dir.y = -1: it moves to the right; layer 4 to the left and further.
  EXPECT_GT(layer1->LocalPosition().x, 0);
  // The bound is the mirror image of layer 1: if that layer stands at 2, layer 4 must be left of
  // -2, which checks both direction and distance.
  EXPECT_LT(layer4->LocalPosition().x, -layer1->LocalPosition().x);
  engine::Input::Of(host_.Engine()).SetAcceleration({0, 0, 0});
  // The layers return gradually, so they get 80 frames, or 10 s, and are then compared with a
  // tolerance.
  Frames(80);
  EXPECT_NEAR(layer1->LocalPosition().x, 0, 1e-3);
  EXPECT_NEAR(layer4->LocalPosition().x, 0, 1e-3);
}

}  // namespace
}  // namespace CorvaneFramework::testing

namespace CorvaneFramework::testing {
namespace {

// The handler entries scripts call directly with event data, as a game forwards events it received.
TEST_F(WidgetsTest, HandlerEntriesTakeEventDataFromScripts) {
  // The duration of 0.1 s is shorter than a frame of 0.125 s, so a single frame is enough to fire
  // the press.
  Eval(R"(
    local o = Box('Direct')
    local d = Engine.UI.PointerEventData()
    ext = o:AddComponent(ButtonExtension)
    ext.onPress = rec('press')
    ext.onEndPress = rec('end')
    ext.pressDurationTime = 0.1
    ext:OnPointerDown(d)
  )");
  Frames();
  Eval("ext:OnPointerExit(Engine.UI.PointerEventData()); ext:OnPointerUp(Engine.UI.PointerEventData())");
  // The exit ends the press; the up after it has nothing left to end.
  EXPECT_EQ(Get("return joined()"), "press,end");
  // After OnDestroy a down no longer reaches the callbacks, even when the hold lasts longer than
  // the duration.
  Eval("ext:OnDestroy(); ext:OnPointerDown(Engine.UI.PointerEventData())");
  Frames();
  EXPECT_EQ(Get("return joined()"), "");

  // Callbacks and the owner may be nil. The position is logged during the down call itself, so no
  // frame is run.
  Eval(R"(
    lp = Engine.SceneObject('Lp'):AddComponent(F.LongPressButton)
    lp:AddCallback(nil, rec('click'), nil, nil, nil)
    local d = Engine.UI.PointerEventData()
    d.position = Engine.Vector2(7, 9)
    lp:OnPointerDown(d)
    lp:OnPointerUp(d)
  )");
  EXPECT_EQ(ConsoleCount("onPointerDown1111(7, 9)"), 1);

  // An up alone counts as a tap, with no down before it. The second up comes after OnDestroy and
  // adds nothing, so a single "tap" remains.
  Eval(R"(
    mask = Box('Mask2'):AddComponent(F.UIPermeate)
    mask:SetClickCallBack(function(p) calls[#calls + 1] = 'tap' end)
    local d = Engine.UI.PointerEventData()
    d.position = Engine.Vector2(0, 0)
    mask:OnPointerUp(d)
    mask:OnDestroy()
    mask:OnPointerUp(d)
  )");
  EXPECT_EQ(Get("return joined()"), "tap");

  Eval("hall = Engine.SceneObject('Hall2'):AddComponent(F.HallInputCtrl); hall.sensitivity = 3");
  // The object has no children, so the layer's element list is empty while its settings still
  // exist. The long number is 14.28 stored as a 32-bit float and printed by the script with 14
  // digits.
  EXPECT_EQ(Get("return hall.sensitivity .. ' ' .. #hall.uiConfigs[2].uis .. ' ' .. hall.uiConfigs[3].speedY"),
            "3 0 14.279999732971");
}

}  // namespace
}  // namespace CorvaneFramework::testing
