// Scripts build a timeline whose clip is a Lua table, bind its track and play it on a director.
#include <gtest/gtest.h>

#include <string>

#include "bridge/binder.h"
#include "engine/timeline/playable.h"
#include "tests/bridge/engine_fixture.h"

namespace {

// A clip asset of another room, registered by that room with the timeline's asset class as its base.
class CountingAsset : public engine::PlayableAsset {
 public:
  // Counts in the asset, because that is the object the script still holds when it reads plays.
  // The pointer is not owned, so the asset must outlive its behaviours.
  class Behaviour : public engine::PlayableBehaviour {
   public:
    explicit Behaviour(CountingAsset* owner) : owner_(owner) {}
    void OnBehaviourPlay(const engine::FrameInfo&) override { ++owner_->plays; }

   private:
    CountingAsset* owner_;
  };
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(engine::SceneObject&) override {
    return std::make_unique<Behaviour>(this);
  }
  int plays = 0;
};

class TimelineScripts : public bridge_test::EngineLuaTest {
 protected:
  // Registers the class before a script runs. Naming PlayableAsset as its base is what lets
  // AddClip accept an instance.
  TimelineScripts() {
    bridge::Binder binder(*state_);
    binder.Class<CountingAsset, engine::PlayableAsset>("Test.CountingAsset")
        .Constructor<>()
        .ReadOnlyField("plays", &CountingAsset::plays);
  }
};

TEST_F(TimelineScripts, ClipAssetsOfOtherClassesPassThroughTheAssetBase) {
  // No frame is stepped: the clip begins at 0, and Play evaluates time 0 before it returns, so
  // plays is already 1.
  EXPECT_EQ(Run(R"(
    local asset = Test.CountingAsset()
    local t = Engine.Timeline.TimelineAsset()
    t:AddTrack():AddClip(0, 1, asset)
    local d = Engine.SceneObject('S'):AddComponent(Engine.Timeline.Director)
    d.playOnAwake = false; d.timeline = t; d:Play()
    return asset.plays
  )"),
            "1");
}

TEST_F(TimelineScripts, AScriptPlayableGetsItsCallsInOrder) {
  // The log, timeline, track and director are globals so that later Run calls can read them; the
  // clip table and note stay alive through the asset and its functions. The clip covers 0.25 to
  // 0.5, leaving a gap in front that tells the start of the graph from the start of the clip.
  Run(R"(
    log = {}
    local function note(s) log[#log + 1] = s end
    local clip = {
      OnGraphStart = function(self, info) note('start') end,
      OnBehaviourPlay = function(self, info) note('play@' .. info.localTime .. '/' .. info.duration) end,
      PrepareFrame = function(self, info) note('prepare ' .. info.deltaTime) end,
      ProcessFrame = function(self, info, bound) note('process ' .. (bound and bound.name or 'none')) end,
      OnBehaviourPause = function(self, info) note('pause') end,
      OnGraphStop = function(self, info) note('stop') end,
    }
    timeline = Engine.Timeline.TimelineAsset()
    track = timeline:AddTrack('dialogue')
    track:AddClip(0.25, 0.25, Engine.Timeline.ScriptPlayableAsset(clip), 'line')
    show = Engine.SceneObject('Show')
    director = show:AddComponent(Engine.Timeline.Director)
    director.playOnAwake = false
    director.timeline = timeline
    director:SetBinding(track, Engine.SceneObject('Hero'))
    director:Play()
  )");
  // Time 0 is before the clip, so Play has only started the graph.
  EXPECT_EQ(Run("return table.concat(log, ',')"), "start");
  // The duration is the end of the last clip, 0.25 + 0.25, and a playing director reports state 1.
  EXPECT_EQ(Run("return director.duration .. ' ' .. director.state .. ' ' .. track.clipCount"), "0.5 1 1");
  // Two frames reach 0.25, the clip's first moment: local time 0 of a duration of 0.25, while the
  // delta is one frame's 0.125.
  Step(2, 0.125f);
  EXPECT_EQ(Run("return table.concat(log, ',')"), "start,play@0/0.25,prepare 0.125,process Hero");
  Step(2, 0.125f);
  // The frame at 0.375 prepares and processes once more. The one at 0.5 reaches the end, so it
  // only pauses and stops.
  EXPECT_EQ(Run("return table.concat(log, ',')"),
            "start,play@0/0.25,prepare 0.125,process Hero,prepare 0.125,process Hero,pause,stop");
  // After the end the director has stopped and rewound to 0.
  EXPECT_EQ(Run("return tostring(director.isPlaying) .. ' ' .. director.time"), "false 0");
}

TEST_F(TimelineScripts, BadArgumentsAreScriptErrors) {
  // A failing script comes back from Run as text holding "error", so a wrong argument can be
  // checked without ending the test.
  EXPECT_NE(Run("Engine.Timeline.TimelineAsset():AddTrack():AddClip(0, 1, 'not an asset')").find("error"),
            std::string::npos);
  // The message names the property and the values it takes, which a script author needs to find
  // the mistake.
  EXPECT_NE(Run("local d = Engine.SceneObject('S'):AddComponent(Engine.Timeline.Director); d.wrapMode = 7")
                .find("wrapMode failed: expected 0, 1 or 2"),
            std::string::npos);
  // A script error inside a clip's call is reported on the console; the director goes on.
  Run(R"(
    local t = Engine.Timeline.TimelineAsset()
    t:AddTrack():AddClip(0, 1, Engine.Timeline.ScriptPlayableAsset({OnBehaviourPlay = function() error('clip broke') end}))
    d = Engine.SceneObject('S2'):AddComponent(Engine.Timeline.Director)
    d.playOnAwake = false; d.timeline = t; d:Play()
  )");
  // Ends the test if nothing was reported, since the next line reads the first entry.
  ASSERT_EQ(Texts(engine::MessageType::kException).size(), 1u);
  EXPECT_NE(Texts(engine::MessageType::kException)[0].find("clip broke"), std::string::npos);
  // The clip's error must not stop the director or reach the script that called Play.
  EXPECT_EQ(Run("return d.isPlaying"), "true");
}

}  // namespace
