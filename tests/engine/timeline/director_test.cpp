// A director plays tracks of clips: behaviours get graph start, play, prepare/process frame and pause at
// the times the clips' spans and the director's state give.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/timeline/playable_director.h"

namespace {

using engine::FrameInfo;
using engine::PlayableDirector;
using engine::SceneObject;
using engine::TimelineAsset;

using Log = std::vector<std::string>;

// Writes times as short text, 0.125 as "0.125" and 0 as "0". Six significant digits also hide the
// rounding left by subtracting clip starts.
std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// Turns each callback into a "name:what" entry. The behaviours of one test share a log, so it
// shows the order between clips as well as within one.
class Recording : public engine::PlayableBehaviour {
 public:
  Recording(Log* log, std::string name, std::function<void(const std::string&)> hook)
      : log_(log), name_(std::move(name)), hook_(std::move(hook)) {}
  void OnGraphStart(const FrameInfo&) override { Note("GraphStart"); }
  void OnGraphStop(const FrameInfo&) override { Note("GraphStop"); }
  void OnBehaviourPlay(const FrameInfo& i) override { Note("Play@" + Num(i.localTime)); }
  void OnBehaviourPause(const FrameInfo&) override { Note("Pause"); }
  void PrepareFrame(const FrameInfo& i) override { Note("Prepare(" + Num(i.deltaTime) + ")"); }
  void ProcessFrame(const FrameInfo&, SceneObject* bound) override {
    Note("Process(" + std::string(bound ? bound->Name() : "none") + ")");
  }
  void OnPlayableDestroy() override { Note("Destroy"); }

 private:
  // The entry is written before the hook runs. A hook may stop the director, which logs further
  // calls at once, and those must come after the call that caused them.
  void Note(const std::string& what) {
    log_->push_back(name_ + ":" + what);
    if (hook_) hook_(what);
  }
  Log* log_;
  std::string name_;
  std::function<void(const std::string&)> hook_;
};

// Hands the hook by value to each behaviour it creates, so a hook set after the graph is built
// doesn't reach it. The log is borrowed and has to outlive the behaviours.
class RecordingAsset : public engine::PlayableAsset {
 public:
  RecordingAsset(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(SceneObject&) override {
    ++created;
    return std::make_unique<Recording>(log_, name_, hook);
  }
  // Counts the behaviours made, which for an asset used by one clip is the number of graphs built.
  int created = 0;
  std::function<void(const std::string&)> hook;

 private:
  Log* log_;
  std::string name_;
};

class Director : public testing::Test {
 protected:
  Director() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
    // Raises the limit on a frame's delta so that steps of up to a whole second arrive uncut.
    engine_->GetTime().SetMaxDelta(10);
    hero = SceneObject::Create("Hero");
    director = SceneObject::Create("Show")->AddComponent<PlayableDirector>();
    // Each test chooses the moment of the first call itself.
    director->SetPlayOnAwake(false);
    timeline = std::make_shared<TimelineAsset>();
    auto track = timeline->AddTrack("moves");
    a = std::make_shared<RecordingAsset>(&log, "A");
    b = std::make_shared<RecordingAsset>(&log, "B");
    // A fills 0 to 0.25 and B 0.25 to 0.5, so the timeline lasts 0.5. Quarters and eighths are
    // exact in binary, which keeps steps of 0.125 landing exactly on the clip edges.
    track->AddClip(0, 0.25, a);
    track->AddClip(0.25, 0.25, b);
    director->SetTimeline(timeline);
    director->SetBinding(track, hero);
  }
  // The engine goes first: tearing its scenes down stops the directors, whose behaviours still write to
  // the log.
  ~Director() override { engine_.reset(); }
  void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }
  std::unique_ptr<engine::Engine> engine_;
  Log log;
  SceneObject* hero;
  PlayableDirector* director;
  std::shared_ptr<TimelineAsset> timeline;
  std::shared_ptr<RecordingAsset> a, b;
};

TEST_F(Director, PlaysClipsInOrderWithTheFrameDelta) {
  director->Play();
  // Play evaluates time 0 at once with a delta of 0, before a frame has run. Both behaviours get
  // their graph start, though only A's span holds time 0.
  EXPECT_EQ(log, (Log{"A:GraphStart", "B:GraphStart", "A:Play@0", "A:Prepare(0)", "A:Process(Hero)"}));
  log.clear();
  Step(0.125f);
  EXPECT_EQ(log, (Log{"A:Prepare(0.125)", "A:Process(Hero)"}));
  log.clear();
  Step(0.125f);
  // At 0.25 A is already over and B has begun: a span includes its start but not its end. The clip
  // being left is paused before the next one plays.
  EXPECT_EQ(log, (Log{"A:Pause", "B:Play@0", "B:Prepare(0.125)", "B:Process(Hero)"}));
  log.clear();
  Step(0.125f);
  Step(0.125f);
  // The log covers two frames. At 0.375 B goes on; at 0.5 the end is reached, so B is paused, then
  // both graphs stop, then both behaviours are destroyed.
  EXPECT_EQ(log, (Log{"B:Prepare(0.125)", "B:Process(Hero)", "B:Pause", "A:GraphStop", "B:GraphStop",
                      "A:Destroy", "B:Destroy"}));
  EXPECT_EQ(director->State(), engine::DirectorState::kStopped);
  // Stopping rewinds, so the time reads 0 and not the end at 0.5.
  EXPECT_EQ(director->Time(), 0);
  log.clear();
  Step(0.125f, 3);
  EXPECT_TRUE(log.empty());
}

TEST_F(Director, PauseResumeAndStop) {
  director->Play();
  Step(0.125f);
  log.clear();
  director->Pause();
  Step(0.125f, 2);
  EXPECT_EQ(log, (Log{"A:Pause"}));
  // The two frames spent paused add nothing to the time.
  EXPECT_EQ(director->Time(), 0.125);
  log.clear();
  director->Resume();
  // Resume plays the clip again from the kept time and evaluates at once, with delta 0 because no
  // time has passed.
  EXPECT_EQ(log, (Log{"A:Play@0.125", "A:Prepare(0)", "A:Process(Hero)"}));
  log.clear();
  director->Stop();
  // Only A was playing, so only A is paused; B had its graph started and gets just the stop and
  // the destroy.
  EXPECT_EQ(log, (Log{"A:Pause", "A:GraphStop", "B:GraphStop", "A:Destroy", "B:Destroy"}));
  log.clear();
  // A new play builds a fresh graph.
  director->Play();
  EXPECT_EQ(a->created, 2);
  EXPECT_EQ(log.front(), "A:GraphStart");
}

TEST_F(Director, WrapModesAtTheEnd) {
  director->SetWrapMode(engine::DirectorWrapMode::kLoop);
  director->Play();
  Step(0.375f);
  log.clear();
  Step(0.25f);  // 0.625 -> 0.125 of the next loop
  // The local time wraps to 0.125 but the delta stays the 0.25 that really passed.
  EXPECT_EQ(log, (Log{"B:Pause", "A:Play@0.125", "A:Prepare(0.25)", "A:Process(Hero)"}));
  EXPECT_EQ(director->Time(), 0.125);
  EXPECT_TRUE(director->IsPlaying());

  // Stopping first rewinds and drops the looping graph, so the hold case starts at 0.
  director->Stop();
  director->SetWrapMode(engine::DirectorWrapMode::kHold);
  director->Play();
  log.clear();
  Step(1);
  // One second runs past the end at 0.5. Hold keeps the time there and goes on playing, but no
  // clip's span holds 0.5, so A is paused and B, jumped over, never plays.
  EXPECT_EQ(log, (Log{"A:Pause"}));
  EXPECT_TRUE(director->IsPlaying());
  EXPECT_EQ(director->Time(), 0.5);
}

TEST_F(Director, AFrameThatJumpsOverAWholeClipDoesNotPlayIt) {
  // The added clips stretch the timeline to 1.0, so 0.75 falls inside Long and not past the end.
  timeline->Tracks()[0]->AddClip(0.6, 0.05, std::make_shared<RecordingAsset>(&log, "Blink"));
  timeline->Tracks()[0]->AddClip(0.7, 0.3, std::make_shared<RecordingAsset>(&log, "Long"));
  director->Play();
  log.clear();
  Step(0.75f);
  // Only the clip under the new time plays: 0.75 - 0.7 = 0.05 into Long. B (0.25 to 0.5) and Blink
  // (0.6 to 0.65) are passed over without a call.
  EXPECT_EQ(log, (Log{"A:Pause", "Long:Play@0.05", "Long:Prepare(0.75)", "Long:Process(Hero)"}));
}

TEST_F(Director, ABehaviourThatStopsTheDirectorEndsTheEvaluation) {
  // Set before Play, as the hook is copied when the behaviour is created.
  a->hook = [this](const std::string& what) {
    // rfind from position 0 tests for a prefix, because the note also carries the time, as in
    // "Play@0".
    if (what.rfind("Play", 0) == 0) director->Stop();
  };
  director->Play();
  // The stop runs in full inside A's play call. Afterwards the director must not go on to prepare
  // or process A, whose graph is gone.
  EXPECT_EQ(log, (Log{"A:GraphStart", "B:GraphStart", "A:Play@0", "A:Pause", "A:GraphStop", "B:GraphStop",
                      "A:Destroy", "B:Destroy"}));
  EXPECT_EQ(director->State(), engine::DirectorState::kStopped);
}

TEST_F(Director, TheDirectorFollowsItsComponentLifecycle) {
  auto* awake = SceneObject::Create("Auto")->AddComponent<PlayableDirector>();
  // The timeline is shared with the fixture's director, but the binding to Hero is not: bindings
  // belong to a director, so this one processes "none".
  awake->SetTimeline(timeline);
  EXPECT_FALSE(awake->IsPlaying());
  Step(0.125f);
  // Played at its first frame, then advanced in the same frame's update.
  EXPECT_EQ(log, (Log{"A:GraphStart", "B:GraphStart", "A:Play@0", "A:Prepare(0)", "A:Process(none)",
                      "A:Prepare(0.125)", "A:Process(none)"}));
  log.clear();

  // Disabling pauses and enabling resumes; the graph is kept, so no stop or destroy is logged.
  awake->SetEnabled(false);
  EXPECT_EQ(log, (Log{"A:Pause"}));
  EXPECT_EQ(awake->State(), engine::DirectorState::kPaused);
  awake->SetEnabled(true);
  EXPECT_EQ(awake->State(), engine::DirectorState::kPlaying);
  log.clear();

  // Destroy takes effect late in the frame: the clip is still advanced once by 0.0625 before the
  // teardown.
  engine::Object::Destroy(&awake->Owner());
  Step(0.0625f);
  EXPECT_EQ(log, (Log{"A:Prepare(0.0625)", "A:Process(none)", "A:Pause", "A:GraphStop", "B:GraphStop",
                      "A:Destroy", "B:Destroy"}));
}

TEST_F(Director, ADestroyedBindingIsNullAndTimeScaleCanBeIgnored) {
  // At half scale a step of 0.125 would arrive as 0.0625; the full 0.125 in the log shows that the
  // scale was ignored.
  director->SetUsesUnscaledTime(true);
  engine_->GetTime().SetScale(0.5f);
  director->Play();
  // The object dies after the graph has started. The director must look the binding up again and
  // pass null instead of a dangling pointer.
  engine::Object::DestroyImmediate(hero);
  log.clear();
  Step(0.125f);
  EXPECT_EQ(log, (Log{"A:Prepare(0.125)", "A:Process(none)"}));
}

}  // namespace
