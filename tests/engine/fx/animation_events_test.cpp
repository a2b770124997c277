// Named events of animation clips: crossed events fire once in time order, loops fire every loop, and
// the receivers are the object's components that take them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/fx/animation_event_handler.h"
#include "engine/fx/animation_playback.h"
#include "engine/fx/animator.h"

namespace {

using engine::AnimationClip;
using engine::AnimationClipEvent;
using engine::AnimationPlayback;
using engine::LegacyAnimation;
using engine::SceneObject;

using Log = std::vector<std::string>;

// Joins the parameters with spaces, so that a whole step's events compare as one string.
std::string Joined(const std::vector<AnimationClipEvent>& events) {
  std::string out;
  for (const auto& e : events) out += (out.empty() ? "" : " ") + e.parameter;
  return out;
}

TEST(AnimationPlaybackTest, CrossedEventsAreListedOnceInTimeOrder) {
  struct Case {
    const char* name;
    float length;
    bool loop;
    std::vector<double> steps;
    std::vector<std::string> expected;  // per step
    bool playingAfter;
  };
  // Times add up over the steps. In "small steps" the clip stands at 0.125, 0.25, 0.5 and 1.0,
  // which crosses start, then a, then nothing, then b and end; the fifth step comes after the clip
  // has finished. In "loop in steps" the second step goes from 0.5 to 1.25, so it fires b and end,
  // wraps, and fires start and a.
  const Case cases[] = {
      {"small steps", 1, false, {0.125, 0.125, 0.25, 0.5, 0.5}, {"start", "a", "", "b end", ""}, false},
      {"one big frame", 1, false, {5}, {"start a b end"}, false},
      {"zero first step fires the start only", 1, false, {0, 0.25}, {"start", "a"}, true},
      {"loop within one frame", 1, true, {2.5}, {"start a b end start a b end start a"}, true},
      {"loop in steps", 1, true, {0.5, 0.75, 0.625}, {"start a", "b end start a", "b"}, true},
      {"loop landing on the end", 1, true, {1, 0.125}, {"start a b end", "start"}, true},
  };
  for (const auto& c : cases) {
    auto clip = std::make_shared<AnimationClip>("c", c.length, c.loop);
    // Added out of order on purpose.
    clip->AddEvent(0.8f, "b");
    clip->AddEvent(0.0f, "start");
    clip->AddEvent(1.0f, "end");
    clip->AddEvent(0.25f, "a");
    AnimationPlayback playback;
    playback.Start(clip);
    std::vector<AnimationClipEvent> out;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // The vector is reused without being cleared here, and each expectation covers one step
      // only, so Advance has to replace its contents.
      playback.Advance(c.steps[i], out);
      EXPECT_EQ(Joined(out), c.expected[i]) << c.name << " step " << i;
    }
    EXPECT_EQ(playback.IsPlaying(), c.playingAfter) << c.name;
  }
}

TEST(AnimationPlaybackTest, LoopsPerAdvanceAreBoundedAndEmptyClipsPlayOnce) {
  auto clip = std::make_shared<AnimationClip>("tick", 0.001f, true);
  clip->AddEvent(0, "t");
  AnimationPlayback playback;
  playback.Start(clip);
  std::vector<AnimationClipEvent> out;
  // 1000 s of a 0.001 s clip would be about a million loops. With one event per loop, the event
  // count shows where the limit cut them off.
  playback.Advance(1000, out);
  EXPECT_EQ(out.size(), static_cast<std::size_t>(AnimationPlayback::kMaxLoopsPerAdvance));

  // A clip of zero length can't loop, so it plays once even though looping is asked for. The event
  // at 3 is pulled back to the clip's length and fires in the same step.
  auto empty = std::make_shared<AnimationClip>("empty", 0, true);
  empty->AddEvent(0, "only");
  empty->AddEvent(3, "clamped");
  playback.Start(empty);
  playback.Advance(0.1, out);
  EXPECT_EQ(Joined(out), "only clamped");
  EXPECT_FALSE(playback.IsPlaying());
}

// Hears events in both ways: OnEvent for ordinary names, and OnMessage for an event that names
// another function. Both write to the shared log under this listener's label.
class Listener : public engine::Component, public engine::AnimationEventHandler {
 public:
  Listener(Log* log, std::string label) : log_(log), label_(std::move(label)) {}
  void OnEvent(const std::string& name) override {
    // Logged before the action runs, so the entry stays even when the action throws or destroys
    // the object.
    log_->push_back(label_ + ":" + name);
    if (onEvent) onEvent(name);
  }
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override {
    // Returning false tells the sender that this message was not taken. The string argument is
    // read only after the name matches, because std::get throws when the variant holds another
    // type.
    if (name != "Footstep") return false;
    log_->push_back(label_ + ":Footstep(" + std::get<std::string>(arg) + ")");
    return true;
  }
  std::function<void(const std::string&)> onEvent;

 private:
  Log* log_;
  std::string label_;
};

class AnimationEvents : public testing::Test {
 protected:
  AnimationEvents() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
    // Long frames are the point of several cases here.
    engine_->GetTime().SetMaxDelta(10);
    engine_->GetConsole().Subscribe([this](const engine::ConsoleMessage& m) {
      if (m.type == engine::MessageType::kException) exceptions.push_back(m.text);
    });
    obj = SceneObject::Create("Hero");
    // The listeners are added in this order, and the tests expect events to reach them in the same
    // order.
    first = obj->AddComponent<Listener>(&log, "first");
    second = obj->AddComponent<Listener>(&log, "second");
    animation = obj->AddComponent<LegacyAnimation>();
    clip = std::make_shared<AnimationClip>("attack", 1.0f, false);
    clip->AddEvent(0.5f, "hit");
    clip->AddEvent(0.7f, "");
    // The three fields are the time, the function name and the parameter, so this event goes out
    // as a Footstep message with "left".
    clip->AddEvent({0.9f, "Footstep", "left"});
    animation->AddClip(clip);
  }
  void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }
  std::unique_ptr<engine::Engine> engine_;
  Log log;
  std::vector<std::string> exceptions;
  SceneObject* obj;
  Listener* first;
  Listener* second;
  LegacyAnimation* animation;
  std::shared_ptr<AnimationClip> clip;
};

TEST_F(AnimationEvents, TheFirstClipPlaysAtTheFirstFrameAndEveryReceiverHearsIt) {
  // Nobody calls Play: the animation starts its first clip by itself, and 0.6 s crosses only the
  // hit at 0.5.
  Step(0.6f);
  EXPECT_EQ(log, (Log{"first:hit", "second:hit"}));
  Step(0.6f);
  // The empty name goes out as it is; other function names go as messages by name (to every component).
  EXPECT_EQ(log, (Log{"first:hit", "second:hit", "first:", "second:", "first:Footstep(left)",
                      "second:Footstep(left)"}));
  EXPECT_FALSE(animation->IsPlaying());
  // The clip ended at 1.0 s, so further frames add nothing.
  Step(1, 3);
  EXPECT_EQ(log.size(), 6u);
}

TEST_F(AnimationEvents, SpeedScalesClipTimeAndPlayRestarts) {
  animation->SetSpeed(2);
  Step(0.3f);  // 0.6 s of clip
  EXPECT_EQ(log, (Log{"first:hit", "second:hit"}));
  log.clear();
  // Play starts again from zero, so the next 0.6 s of clip time crosses the hit once more. Going
  // on from 0.6 would have fired the two later events instead.
  EXPECT_TRUE(animation->Play("attack"));
  Step(0.3f);
  EXPECT_EQ(log, (Log{"first:hit", "second:hit"}));
  EXPECT_FALSE(animation->Play("missing"));
}

TEST_F(AnimationEvents, OnlyRunningReceiversHearAndFailuresDoNotStopTheOthers) {
  // A disabled component gets no OnEvent, so first is missing from the log.
  first->SetEnabled(false);
  second->onEvent = [](const std::string&) { throw std::runtime_error("handler broke"); };
  auto* third = obj->AddComponent<Listener>(&log, "third");
  (void)third;
  Step(0.6f);
  EXPECT_EQ(log, (Log{"second:hit", "third:hit"}));
  // The exception is caught per receiver and reported to the console once, and third still hears
  // the event.
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("handler broke"), std::string::npos);
}

TEST_F(AnimationEvents, AHandlerThatStopsTheClipOrDestroysTheObjectEndsTheFrameSEvents) {
  first->onEvent = [this](const std::string& name) {
    if (name == "hit") animation->Stop();
  };
  // One frame of 2 s crosses all three events, so the later two are pending when the handler stops
  // the clip.
  Step(2);
  // The second receiver still hears the event in hand; the later ones never come.
  EXPECT_EQ(log, (Log{"first:hit", "second:hit"}));

  log.clear();
  // The object and its components are gone when this returns, so second hears nothing, not even
  // the event in hand, and obj must not be used afterwards.
  first->onEvent = [this](const std::string&) { engine::Object::DestroyImmediate(obj); };
  animation->Play();
  Step(2);
  EXPECT_EQ(log, (Log{"first:hit"}));
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(AnimationEvents, LoopingClipsFireEveryLoopAndClonesCarryTheirClips) {
  // The animation shares this clip through the shared pointer, so the change reaches it although
  // the clip was added earlier.
  clip->SetLooping(true);
  animation->SetPlayAutomatically(false);
  // The first frame passes with automatic play off, so nothing starts until Play is called.
  Step(1);
  EXPECT_TRUE(log.empty());
  animation->Play();
  first->SetEnabled(false);
  // 2.6 s is two full loops of 1 s plus 0.6 s, so hit fires a third time while the events at 0.7
  // and 0.9 fire twice.
  Step(2.6f);
  // Messages by name reach disabled components too, as messages do.
  EXPECT_EQ(log, (Log{"second:hit", "second:", "first:Footstep(left)", "second:Footstep(left)", "second:hit",
                      "second:", "first:Footstep(left)", "second:Footstep(left)", "second:hit"}));

  auto* copy = SceneObject::Clone(*obj);
  auto* copied = copy->GetComponent<LegacyAnimation>();
  // The same pointer is expected, so a clone shares the clip instead of duplicating it.
  EXPECT_EQ(copied->GetClip("attack"), clip);
  EXPECT_FALSE(copied->PlayAutomatically());
  // The source is in the middle of a loop, but playing is state that a clone does not take over.
  EXPECT_FALSE(copied->IsPlaying());
}

}  // namespace
