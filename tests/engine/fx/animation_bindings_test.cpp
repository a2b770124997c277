// Scripts build a clip with events, add it to an animation and play it; receivers hear the events.
#include <gtest/gtest.h>

#include <string>

#include "bridge/binder.h"
#include "engine/fx/animation_event_handler.h"
#include "tests/bridge/engine_fixture.h"

namespace {

class Ear : public engine::Component, public engine::AnimationEventHandler {
 public:
  void OnEvent(const std::string& name) override { log += "[" + name + "]"; }
  std::string log;
};

class AnimationScripts : public bridge_test::EngineLuaTest {
 protected:
  AnimationScripts() {
    bridge::Binder binder(*state_);
    binder.Class<Ear, engine::Component>("Test.Ear").ReadOnlyField("log", &Ear::log);
  }
};

TEST_F(AnimationScripts, AClipWithEventsPlayedFromAScript) {
  EXPECT_EQ(Run(R"(
    hero = Engine.SceneObject('Hero'); ear = hero:AddComponent(Test.Ear)
    clip = Engine.FX.AnimationClip('swing', 0.5, true)
    clip:AddEvent(0.25, 'whoosh'); clip:AddEvent(0.1, ''); clip:AddEvent(0.4, 'Footstep', 'left')
    anim = hero:AddComponent(Engine.FX.Animation)
    anim.playAutomatically = false
    anim:AddClip(clip)
    return tostring(anim:Play('swing')) .. ' ' .. tostring(anim:Play('missing')) .. ' ' .. clip.eventCount
  )"),
            "true false 3");
  Run("anim:Play('swing')");
  Step(7, 0.1f);  // 0.7 s: one loop and a bit of the next
  EXPECT_EQ(Run("return ear.log"), "[][whoosh][]");
  EXPECT_EQ(Run("return anim.isPlaying"), "true");
  Run("anim:Stop()");
  Step(5, 0.1f);
  EXPECT_EQ(Run("return ear.log .. ' ' .. tostring(anim.isPlaying)"), "[][whoosh][] false");
}

}  // namespace
