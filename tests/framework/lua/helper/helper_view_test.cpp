// Number tweens, coordinates, the pointer and device settings as scripts call them on the real boot.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/console.h"
#include "engine/core/screen.h"
#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using HelperViewTest = ComponentsTest;

// One second of Linear from 0 to 100 in frames of 0.25 s moves by 25 per frame, and the start
// value 0 is not reported.
TEST_F(HelperViewTest, NumberTweenCallsEveryValueThenTheEndOnce) {
  Eval("H.NumJumpTextSwoop(rec('v'), 0, 100, 1, rec('end'), 'Linear')");
  // Eight frames cover two seconds, twice the duration, so further updates or a second end call
  // would appear in the record.
  for (int i = 0; i < 8; ++i) host_.Engine().GetLoop().Step(0.25f);
  EXPECT_EQ(Get("return joined()"), "v:25,v:50,v:75,v:100,end");
}

// For both durations the target value 7 is reported and the start value 3 is not, so a script that
// displays the number still ends on the right one.
TEST_F(HelperViewTest, NumberTweenWithoutDurationMakesOneUpdateThenEnds) {
  for (const char* dur : {"0", "-1"}) {
    Eval(std::string("H.NumJumpTextSwoop(rec('v'), 3, 7, ") + dur + ", rec('end'))");
    Step(3);
    // joined() also empties the record, which is why the second duration starts from a clean list.
    EXPECT_EQ(Get("return joined()"), "v:7,end") << dur;
  }
}

TEST_F(HelperViewTest, NumberTweenCanBeStoppedAndNeedsAnUpdateFunction) {
  // The Return variant hands back the running tween. A duration of 10 keeps it far from its end
  // while the test stops it.
  Eval("t = H.NumJumpTextSwoopReturn(rec('v'), 0, 1, 10, rec('end'), 'Linear')");
  Step(2);
  EXPECT_EQ(Get("return t.isActive"), "true");
  EXPECT_EQ(Get("return t:Kill()"), "true");
  // This discards the values recorded before the kill, so whatever is found afterwards must have
  // come from a tween that went on running.
  Eval("joined()");
  Step(2);
  // A killed tween makes neither updates nor its end call.
  EXPECT_EQ(Get("return joined()"), "");
  // Without an update function no tween is created: the caller gets nil, and the end function is
  // not called either.
  EXPECT_EQ(Get("return tostring(H.NumJumpTextSwoopReturn(nil, 0, 1, 1, rec('end')))"), "nil");
  Eval("H.NumJumpTextSwoop(nil, 0, 1, 1, rec('end'))");
  Step(3);
  EXPECT_EQ(Get("return joined()"), "");
  int found = 0;
  // The expected line says that the update function is null. The comparison yields 0 or 1, so the
  // sum counts matching lines: one for each of the two calls above.
  for (const std::string& line : host_.Console(engine::MessageType::kError)) found += line == "更新函数为空";
  EXPECT_EQ(found, 2);
  // An ease name that is not known raises an error straight from the call, before a frame has to
  // run.
  EXPECT_NE(Get("local ok, e = pcall(H.NumJumpTextSwoop, rec('v'), 0, 1, 1, nil, 'Sideways'); return e")
                .find("unknown ease"),
            std::string::npos);
}

// The rectangle is 100 by 100 and its local origin is converted to the screen point over, which
// serves as the target for both the pointer and the touches.
TEST_F(HelperViewTest, PointerOverAPickableRectangleAndTouchPressure) {
  Eval(R"(
    local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
    local o = Engine.SceneObject('Pickable')
    o.transform:SetParent(canvas.rect.transform, false)
    box = o:AddComponent(Engine.UI.LayoutRect)
    box.sizeBeyondAnchors = Engine.Vector2(100, 100)
    box.pickable = true
    over = box:LocalToScreen(Engine.Vector2(0, 0))
    Engine.Input.PointerMove(over)
  )");
  Step();
  EXPECT_EQ(Get("return H.CheckRayOverObject()"), "true");
  // A shift of 300 to the right takes the pointer off the rectangle.
  Eval("Engine.Input.PointerMove(over + Engine.Vector2(300, 0))");
  Step();
  EXPECT_EQ(Get("return H.CheckRayOverObject()"), "false");

  // Without a touch the pressure reads 0. Get returns the first value, so the maximum is not
  // compared here.
  EXPECT_EQ(Get("return H.GetTouchPressure(), H.GetTouchMaxPressure()"), "0");
  Eval("Engine.Input.SetTouch(0, over.x, over.y, 0.5, 2)");
  Step();
  EXPECT_EQ(Eval("return H.GetTouchPressure(), H.GetTouchMaxPressure()"),
            (std::vector<std::string>{"0.5", "2"}));
  // The pointer was last moved off the rectangle, so this hit comes from the touch placed at over.
  EXPECT_EQ(Get("return H.CheckRayOverObject()"), "true");
  // A second finger makes the reading ambiguous: nothing is reported.
  Eval("Engine.Input.SetTouch(1, over.x, over.y, 0.7, 2)");
  Step();
  EXPECT_EQ(Eval("return H.GetTouchPressure(), H.GetTouchMaxPressure()"), (std::vector<std::string>{"0", "0"}));
}

// The camera is orthographic and stands at z -10, facing the plane z = 0 in which the points lie.
// It is passed to the conversions explicitly, so the test does not depend on a main camera.
TEST_F(HelperViewTest, CanvasConversionsRoundTripThroughTheScreen) {
  Eval(R"(
    canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
    camObj = Engine.SceneObject('HudCamera')
    cam = camObj:AddComponent(Engine.Render.Camera)
    cam.orthographic = true
    camObj.transform.position = Engine.Vector3(0, 0, -10)
    role = Engine.SceneObject('Role')
    role.transform.position = Engine.Vector3(1, 2, 0)
    hud = Engine.SceneObject('Hud')
    hud.transform:SetParent(canvas.rect.transform, false)
  )");
  // The world point seen by the camera lands under the canvas where the screen point is.
  const auto checked = Eval(R"(
    local p = H.WorldToCanvasPoint(canvas, role.transform.position, cam)
    local screen = H.WorldToScreenPoint(role.transform.position, cam)
    local s = canvas.sceneObject.transform.localScale
    return math.abs(p.x * s.x - screen.x) < 1e-3, math.abs(p.y * s.y - screen.y) < 1e-3
  )");
  // Canvas units times the canvas scale give screen units, so the two conversions must agree after
  // scaling. The tolerance of 1e-3 absorbs float rounding.
  EXPECT_EQ(checked, (std::vector<std::string>{"true", "true"}));
  // The trip to the screen and back must return the point (3, -1). z is left out of the
  // comparison.
  EXPECT_EQ(Get(R"(
    local back = H.ScreenToWorldPoint(H.WorldToScreenPoint(Engine.Vector3(3, -1, 0), cam), cam)
    return math.abs(back.x - 3) < 1e-3 and math.abs(back.y + 1) < 1e-3
  )"),
            "true");
  // The canvas centre on the screen is its local origin.
  EXPECT_EQ(Get(R"(
    local c = H.ScreenToCanvasPoint(canvas.rect:LocalToScreen(Engine.Vector2(0, 0)), canvas)
    return math.abs(c.x) < 1e-3 and math.abs(c.y) < 1e-3
  )"),
            "true");
  // A collapsed canvas cannot be converted to.
  EXPECT_EQ(Get(R"(
    local keep = canvas.sceneObject.transform.localScale
    canvas.sceneObject.transform.localScale = Engine.Vector3(0, 0, 1)
    local p = H.WorldToCanvasPoint(canvas, role.transform.position, cam)
    canvas.sceneObject.transform.localScale = keep
    return p.x == 0 and p.y == 0
  )"),
            "true");
}

TEST_F(HelperViewTest, OperationsNeedingTheMainCameraSayWhichFailed) {
  // The error arises when no main camera exists, so the test is skipped if the boot has already
  // supplied one.
  if (Get("return tostring(Engine.Render.Camera.main)") != "nil") GTEST_SKIP() << "the boot has a main camera";
  for (const char* op : {"WorldToScreenPoint", "ScreenToWorldPoint"}) {
    // The camera argument is left out, which makes the helper look for the main camera. The
    // message starts with the name of the operation that was called.
    EXPECT_EQ(Get(std::string("local ok, e = pcall(H.") + op + ", Engine.Vector3(0, 0, 0)); return e"),
              std::string(op) + " failed: no main camera");
  }
}

TEST_F(HelperViewTest, ScriptHooksAreStoredAndReadable) {
  Eval("loc = function() end; audio = function() end");
  // The setter stores the function itself, and the property of the helper gives the same function
  // back.
  EXPECT_EQ(Get("H.SetAutoLocationTextAction(loc); return rawequal(H.autoTextLocationAction, loc)"), "true");
  EXPECT_EQ(Get("H.SetAutoAudioConfig(audio); return rawequal(H.autoAudioAction, audio)"), "true");
  // The property can also be written directly, and nil removes the hook.
  EXPECT_EQ(Get("H.autoAudioAction = nil; return tostring(H.autoAudioAction)"), "nil");
  // The doubled backslash leaves the escape to Lua, which turns it into a zero byte inside the
  // string.
  Eval("H.OnCallLuaFunc('a\\0b', rec('bytes')); H.OnJsonCallFunc('{\"k\":1}', rec('json'))");
  // A nil callback is ignored: no error is raised and nothing is added to the record.
  Eval("H.OnCallLuaFunc('x', nil); H.OnJsonCallFunc('y', nil)");
  // The length is given because a plain C string would end at the zero byte. The 22 bytes are 9
  // for the first entry, 1 for the comma and 12 for the second.
  EXPECT_EQ(Get("return joined()"), std::string("bytes:a\0b,json:{\"k\":1}", 22));
  EXPECT_EQ(Get("H.autoTextLocationAction = nil; return 'ok'"), "ok");
}

// Matches are taken from left to right without overlap, so aaa with aa replaced by b gives ba.
// Inserted text is not searched again, or replacing y by yy would not end. An empty search string
// leaves the text as it is.
TEST_F(HelperViewTest, StringReplaceAll) {
  struct Case {
    const char* origin;
    const char* search;
    const char* with;
    const char* expected;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},   {"aaa", "aa", "b", "ba"},     {"abc", "", "x", "abc"},
      {"abc", "abc", "", ""},         {"", "a", "b", ""},           {"卡牌卡牌", "牌", "片", "卡片卡片"},
      {"xyx", "y", "yy", "xyyx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(std::string("return H.StringRelaceAll('") + c.origin + "', '" + c.search + "', '" + c.with + "')"),
              c.expected)
        << c.origin << " / " << c.search;
  }
}

// Scheme and host are put in lower case and a bare host gains a closing slash, while user name,
// path and query keep their case. The mail address has no host part and passes through unchanged.
TEST_F(HelperViewTest, OpenUrlHandsTheNormalisedAddressToTheHost) {
  Eval("H.OpenUrl('HTTPS://Example.COM'); H.OpenUrl('mailto:Someone@Example.com'); "
       "H.OpenUrl('http://User@Host.Test:8080/Path?Q=1')");
  // The host keeps a list of the calls made to it. The script picks out the openURL entries, and
  // their order shows that each address was handed over once and in turn.
  EXPECT_EQ(Get(R"(
    local out = {}
    for _, c in ipairs(Engine.Host.Calls()) do
      if c.method == 'openURL' then out[#out + 1] = c.args[1] end
    end
    return table.concat(out, ' ')
  )"),
            "https://example.com/ mailto:Someone@Example.com http://User@host.test:8080/Path?Q=1");
  // These cover an empty text, a missing scheme, a path alone, an empty scheme, a scheme starting
  // with a digit, an empty host and a space in the host.
  for (const char* bad : {"", "example.com/page", "/relative", "://x", "1http://x", "http://", "http://a b"}) {
    EXPECT_NE(Get(std::string("local ok, e = pcall(H.OpenUrl, '") + bad + "'); return e").find("not an absolute address"),
              std::string::npos)
        << bad;
  }
}

TEST_F(HelperViewTest, AutoRotationIsLimitedToOneOrientationPair) {
  // The reference is to the engine's own screen object, so the checks below see what each script
  // call changed without fetching it again.
  engine::Screen& screen = host_.Engine().GetScreen();
  Eval("H.SetAutoRotationLandscape()");
  EXPECT_EQ(screen.Orientation(), engine::ScreenOrientation::kAutoRotation);
  EXPECT_TRUE(screen.AutoRotateToLandscapeLeft() && screen.AutoRotateToLandscapeRight());
  EXPECT_FALSE(screen.AutoRotateToPortrait() || screen.AutoRotateToPortraitUpsideDown());
  Eval("H.SetAutoRotationPortrait()");
  // The landscape flags are still set from the call before, so the portrait call has to clear that
  // pair as well as set its own.
  EXPECT_TRUE(screen.AutoRotateToPortrait() && screen.AutoRotateToPortraitUpsideDown());
  EXPECT_FALSE(screen.AutoRotateToLandscapeLeft() || screen.AutoRotateToLandscapeRight());
}

}  // namespace
}  // namespace CorvaneFramework::testing

namespace CorvaneFramework::testing {
namespace {

TEST_F(HelperViewTest, TypesManagersAndGlyphSettingsFromScripts) {
  // The lookup by full name returns the same class table that scripts reach through the globals,
  // so static functions can be called on the result.
  EXPECT_EQ(Get("return rawequal(H.GetType('CorvaneFramework.LuaHelper'), H)"), "true");
  EXPECT_EQ(Get("return rawequal(H.GetType('Engine.SceneObject'), Engine.SceneObject)"), "true");
  // The last name resolves to a standard Lua function, not to a class, and is therefore refused
  // like an unknown name.
  for (const char* missing : {"nil", "''", "'CorvaneFramework.NoSuchClass'", "'string.len'"}) {
    EXPECT_EQ(Get(std::string("return tostring(H.GetType(") + missing + "))"), "nil") << missing;
  }
  EXPECT_EQ(Get("return H.GetResManager() ~= nil and H.GetGameManager() ~= nil"), "true");
  // Repeated calls return the identical object, so scripts may compare managers or keep them.
  EXPECT_EQ(Get("return rawequal(H.GetResManager(), H.GetResManager())"), "true");
  // No bundle holds the settings here: nothing is installed and nothing fails.
  EXPECT_EQ(Get("H.LoadGlyphSetting(nil); H.LoadGlyphSetting(''); H.LoadGlyphSetting('UI'); return 'ok'"), "ok");
}

}  // namespace
}  // namespace CorvaneFramework::testing
