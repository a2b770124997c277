// The event-forwarding components other than LuaBehaviour, attached from Lua and driven by the engine's
// own event sources: pointer and drag gestures, physics contacts, animation clip events and timeline clips.
#include <gtest/gtest.h>

#include <memory>

#include "bridge/lua_error.h"
#include "engine/fx/animation_clip.h"
#include "engine/fx/animation_event_dispatch.h"
#include "engine/fx/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/timeline/playable_director.h"
#include "engine/ui/event_system.h"
#include "framework/lua/call_lua_playable.h"
#include "framework/lua/lua_drag_handler.h"
#include "framework/lua/lua_pointer_handler.h"
#include "framework/lua/physics_behaviour.h"
#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using engine::EventSystem;
using engine::PointerEvent;
using engine::PointerEventData;

TEST_F(ComponentsTest, APointerClickCallsTheHandlerWithTheEventNameFirst) {
  Eval(R"(
    go = Engine.SceneObject("Button")
    btn = H.AddLuaPointerHandler(go, "btn", function(name, data)
      calls[#calls + 1] = name .. "@" .. data.position.x
      kept = data
      data:Use()
    end))");
  PointerEventData data;
  data.position = {12, 34};
  // The handler's name argument comes from the event kind, and the result 1 counts the one handler
  // that took the event.
  EXPECT_EQ(EventSystem::Execute(Obj("Button"), PointerEvent::kPointerClick, data), 1);
  EXPECT_EQ(Get("return joined()"), "OnPointerClick@12");
  EXPECT_TRUE(data.used) << "what the handler did to the data reaches the caller";
  // The script may keep the data it was given; it is its own copy, still readable after the event.
  EXPECT_EQ(Get("return kept.position.y"), "34");

  // One Click sends the whole series of enter, down, up, click and exit at the same position, and
  // the one function receives them all, told apart by name.
  EventSystem::Click(Obj("Button"), {5, 6});
  EXPECT_EQ(Get("return joined()"),
            "OnPointerEnter@5,OnPointerDown@5,OnPointerUp@5,OnPointerClick@5,OnPointerExit@5");
  EXPECT_EQ(Get("return rawequal(H.GetLuaPointerHandler(go, 'btn'), btn), btn.DisplayName"), "true");
}

// Scripts raise the handlers' events themselves with event data of their own: each of the eight methods
// reaches the handler with that data, and what the handler does to it is seen by the script afterwards.
TEST_F(ComponentsTest, EveryHandlerMethodTakesEventDataFromLua) {
  // The pointer function uses the event name it is given as the tag, while the three drag
  // functions have fixed tags, so the recorded text shows which route a call took. The handler
  // reads its data from b or a, so it works whether or not something comes before the data.
  Eval(R"(
    go = Engine.SceneObject("Pad")
    local function seen(tag) return function(a, b)
      local data = b or a
      calls[#calls + 1] = tag .. "@" .. data.position.x .. "," .. data.position.y
      data:Use()
    end end
    ptr = H.AddLuaPointerHandler(go, "p", function(name, data) seen(name)(data) end)
    drag = H.AddLuaDragHandlers(go, {"OnBeginDrag", "OnDrag", "OnEndDrag"},
                                {seen("begin"), seen("drag"), seen("end")}))");
  struct Case {
    const char* call;
    const char* recorded;
  };
  const Case cases[] = {
      {"ptr:OnPointerClick(d)", "OnPointerClick@7,8"}, {"ptr:OnPointerDown(d)", "OnPointerDown@7,8"},
      {"ptr:OnPointerUp(d)", "OnPointerUp@7,8"},       {"ptr:OnPointerEnter(d)", "OnPointerEnter@7,8"},
      {"ptr:OnPointerExit(d)", "OnPointerExit@7,8"},   {"drag:OnBeginDrag(d)", "begin@7,8"},
      {"drag:OnDrag(d)", "drag@7,8"},                  {"drag:OnEndDrag(d)", "end@7,8"},
  };
  for (const Case& c : cases) {
    // Each row makes new event data, so used starts out unset and can only come from this call.
    // For "ptr:OnPointerUp(d)" the text is "OnPointerUp@7,8 used=true"; joined() also empties the
    // record for the next row.
    EXPECT_EQ(Get(std::string("d = Engine.UI.PointerEventData() d.position = Engine.Vector2(7, 8) ") + c.call +
                  " return joined() .. ' used=' .. tostring(d.used)"),
              std::string(c.recorded) + " used=true")
        << c.call;
  }
  // pcall passes only the handler itself. A call that succeeded would give "ok", in which the
  // expected message cannot be found.
  EXPECT_NE(Get("local ok, e = pcall(ptr.OnPointerClick, ptr) return ok and 'ok' or e")
                .find("argument 1 expected Engine.UI.PointerEventData, got no value"),
            std::string::npos)
      << "the data is required";
}

TEST_F(ComponentsTest, AFailingPointerHandlerFailsTheCallThatRaisedTheEvent) {
  Eval(
      "go = Engine.SceneObject('Broken'); H.AddLuaPointerHandler(go, 'b', function() error('click failed') "
      "end)");
  PointerEventData data;
  // The exception is caught by hand so that its message can be read. The failure after Execute is
  // reached only if nothing was thrown.
  try {
    EventSystem::Execute(Obj("Broken"), PointerEvent::kPointerClick, data);
    ADD_FAILURE() << "the error did not reach the caller";
  } catch (const bridge::LuaError& e) {
    EXPECT_NE(e.Message().find("click failed"), std::string::npos) << e.Message();
  }
  // A frame and a further evaluation after the error show that the Lua state was not left broken
  // by it.
  Step();
  EXPECT_EQ(Get("return 1"), "1") << "the state is still usable";
}

TEST_F(ComponentsTest, DragHandlersForwardTheGestureAndClearingAKeyReleasesItsFunction) {
  // The drag function is a local of this chunk and the probe holds it weakly, so once the chunk
  // ends the component alone keeps it alive.
  Eval(R"(
    go = Engine.SceneObject("Knob")
    local drag = function(data) calls[#calls + 1] = "drag:" .. data.delta.x end
    probe = weak(drag)
    knob = H.AddLuaDragHandlers(go, {"OnBeginDrag", "OnDrag", "OnEndDrag"}, {rec("begin"), drag, rec("end")}))");
  // Ten units in two steps give a delta of 5 each, hence "drag:5" twice.
  EventSystem::Drag(Obj("Knob"), {0, 0}, {10, 0}, 2);
  const std::string gesture = Get("return joined()");
  // rec adds the event data as text after its tag, and that text is not fixed, so only the tag is
  // compared.
  EXPECT_EQ(gesture.substr(0, 5), "begin");
  EXPECT_NE(gesture.find("drag:5,drag:5,end"), std::string::npos) << gesture;

  Eval("knob:ClearDragHandlerDelegate('OnDrag')");
  // released() collects garbage and finds the probe empty, so clearing the key has dropped the
  // last reference to the function and not merely stopped the calls.
  EXPECT_EQ(Get("return released(probe)"), "true");
  EventSystem::Drag(Obj("Knob"), {0, 0}, {10, 0}, 2);
  const std::string cleared = Get("return joined()");
  EXPECT_EQ(cleared.find("drag"), std::string::npos) << cleared;
  EXPECT_NE(cleared.find("end"), std::string::npos) << cleared;
}

// A handler attached under a name with AddLuaDragHandler stores its function but leaves it
// uncalled during a gesture, unlike the keyed ones from AddLuaDragHandlers.
TEST_F(ComponentsTest, ANamedDragHandlerKeepsItsFunctionWithoutCallingIt) {
  Eval(R"(
    go = Engine.SceneObject("Named")
    local keep = rec("never")
    probe = weak(keep)
    named = H.AddLuaDragHandler(go, "named", keep))");
  EventSystem::Drag(Obj("Named"), {0, 0}, {3, 3});
  const auto seen =
      Eval("return joined(), named.DisplayName, rawequal(H.GetLuaDragHandler(go, 'named'), named)");
  EXPECT_EQ(seen, (std::vector<std::string>{"", "named", "true"}));
  // The local in the chunk is out of reach by now, so a probe that still has its key means the
  // component holds the function.
  EXPECT_EQ(Get("return released(probe)"), "false");
  Eval("named:SetLuaDragHandlerFunc(nil, 'renamed')");
  EXPECT_EQ(Get("return released(probe)"), "true") << "setting a new function releases the old one";
  EXPECT_EQ(Get("return named.displayName"), "renamed");
}

TEST_F(ComponentsTest, PhysicsBehaviourCallsOnlyTheKeysItHas) {
  Eval(R"(
    zone = Engine.SceneObject("Zone")
    H.AddPhysicsBehaviour(zone, {"OnTriggerEnter", "OnCollisionEnter2D"}, {
      function(other, self) calls[#calls + 1] = "trigger:" .. other.sceneObject.name .. ":" .. self.name end,
      function(collision, self) calls[#calls + 1] = "hit2d:" .. collision.sceneObject.name .. ":" .. self.name end}))");
  // No positions are set, so the objects overlap from the start. The ball's Rigidbody drives the
  // 3D trigger pair and the zone's Rigidbody2D the 2D pair, so both kinds of contact reach the
  // same behaviour.
  engine::SceneObject& zone = Obj("Zone");
  zone.AddComponent<engine::BoxCollider>()->SetTrigger(true);
  zone.AddComponent<engine::BoxCollider2D>();
  zone.AddComponent<engine::Rigidbody2D>();
  auto* ball = engine::SceneObject::Create("Ball");
  ball->AddComponent<engine::BoxCollider>();
  ball->AddComponent<engine::Rigidbody>();
  ball->AddComponent<engine::CircleCollider2D>();
  Step(3);
  EXPECT_EQ(Get("return joined()"), "trigger:Ball:Zone,hit2d:Ball:Zone");

  // A solid 3D pair: a collision, which this behaviour has no function for.
  auto* wall = engine::SceneObject::Create("Wall");
  wall->AddComponent<engine::BoxCollider>();
  // With the trigger flag off, the zone's contacts in 3D become collisions. The wall has no body
  // of its own, so the zone is given one.
  zone.GetComponent<engine::BoxCollider>()->SetTrigger(false);
  zone.AddComponent<engine::Rigidbody>();
  Step(3);
  // The empty record also shows that the 2D pair, already reported, brings no second enter call.
  EXPECT_EQ(Get("return joined()"), "");
}

TEST_F(ComponentsTest, AnimationEventsCallTheListenerOfTheirNameOnly) {
  // A listener is registered under the empty name on purpose, so that the checks below prove it is
  // passed over and not just absent.
  Eval(R"(
    go = Engine.SceneObject("Dancer")
    events = go:AddComponent(F.AnimationEvent)
    events:AddEventListeners({"hit", ""}, {rec("hit"), rec("empty")})
    events:AddEventListener("step", rec("step")))");
  engine::SceneObject& dancer = Obj("Dancer");
  // The result is 1 although no listener runs: the component receives the event, and the choice by
  // name happens inside it.
  EXPECT_EQ(engine::FireAnimationEvent(dancer, {0, "OnEvent", ""}), 1);
  EXPECT_EQ(Get("return joined()"), "") << "an empty name calls nothing";
  engine::FireAnimationEvent(dancer, {0, "OnEvent", "missing"});
  EXPECT_EQ(Get("return joined()"), "");

  // A clip played by the engine crosses its events during the frames.
  auto clip = std::make_shared<engine::AnimationClip>("dance", 0.1f);
  // The events lie at 0.02 and 0.05 within a clip of length 0.1, so "step" must come before "hit".
  // Each listener is passed the event's name, which gives "step:step".
  clip->AddEvent(0.02f, "step");
  clip->AddEvent(0.05f, "hit");
  auto* animation = dancer.AddComponent<engine::LegacyAnimation>();
  animation->AddClip(clip);
  animation->Play("dance");
  Step(10);
  EXPECT_EQ(Get("return joined()"), "step:step,hit:hit");
  Eval("events:OnEvent(nil); events:OnEvent('')");
  EXPECT_EQ(Get("return joined()"), "");
}

// Adds a way to put one Lua-calling clip on a timeline and get back a director that is ready to
// play.
class TimelineClipTest : public ComponentsTest {
 protected:
  engine::PlayableDirector& Director(const std::string& method, std::vector<std::string> args) {
    auto asset = std::make_shared<CallLuaPlayableAsset>();
    asset->method = method;
    asset->startFrameCall = true;
    asset->args = std::move(args);
    auto timeline = std::make_shared<engine::TimelineAsset>();
    timeline->AddTrack("Dialogue")->AddClip(0.05, 0.1, asset);
    auto* director = engine::SceneObject::Create("Stage")->AddComponent<engine::PlayableDirector>();
    // Without this the director could start by itself; the tests want the clip to run only from
    // their own Play call.
    director->SetPlayOnAwake(false);
    director->SetTimeline(timeline);
    return *director;
  }
};

TEST_F(TimelineClipTest, AClipThatStartsAndStopsCallsItsFunctionWithTrueThenFalse) {
  Eval("Dialogue = { Scenes = { Show = rec('show') } }");
  Director("Dialogue.Scenes.Show", {"intro", "2"}).Play();
  Step(30);
  // The dotted name is followed through nested tables to Show. The first value tells start from
  // stop, the second is true as startFrameCall is here, and the asset's args follow as they were
  // given.
  EXPECT_EQ(Get("return joined()"), "show:true:true:intro:2,show:false:true:intro:2");
}

TEST_F(TimelineClipTest, AMissingFunctionIsReportedAtEachCallAndNothingRuns) {
  Director("No.Such.Function", {}).Play();
  Step(30);
  // The two errors belong to the clip's start and its stop: the failed lookup at the start does
  // not silence the one at the stop.
  EXPECT_EQ(ErrorsWith("'No.Such.Function': no such Lua function"), 2) << Errors();
  EXPECT_EQ(Get("return joined()"), "");
}

TEST_F(TimelineClipTest, ADefaultAssetNamesTheDialogueFunction) {
  CallLuaPlayableAsset asset;
  EXPECT_EQ(asset.method, "PlayableFunctions.PlayDialogue");
  EXPECT_FALSE(asset.startFrameCall);
  Eval("PlayableFunctions = { PlayDialogue = rec('dialogue') }");
  // The behaviour is made straight from the asset, without a director, so the test can call play
  // and pause in an order of its own.
  auto behaviour = asset.CreateBehaviour(*engine::SceneObject::Create("Owner"));
  auto* playable = dynamic_cast<CallLuaPlayable*>(behaviour.get());
  // Stops the test here if the cast failed, as the calls below go through this pointer.
  ASSERT_NE(playable, nullptr);
  // Pausing a clip that is not playing, or playing one twice, calls nothing extra.
  playable->OnBehaviourPause({});
  playable->OnBehaviourPlay({});
  playable->OnBehaviourPlay({});
  playable->OnBehaviourPause({});
  playable->OnBehaviourPause({});
  // Five calls leave two entries: the pause before any play, the second play and the second
  // closing pause are ignored. The second value is false because startFrameCall was left at its
  // default.
  EXPECT_EQ(Get("return joined()"), "dialogue:true:false,dialogue:false:false");
}

}  // namespace
}  // namespace CorvaneFramework::testing
