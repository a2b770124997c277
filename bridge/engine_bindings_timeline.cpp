// Engine.Timeline: timelines of tracks and clips, the director that plays them, and a playable asset
// whose behaviour is a Lua table, so scripts can build and watch a timeline of their own.
#include <memory>
#include <optional>
#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_function.h"
#include "bridge/lua_table.h"
#include "engine/core/component.h"
#include "engine/timeline/playable_director.h"

namespace bridge::detail {

namespace {
using engine::FrameInfo;
using engine::SceneObject;

// Calls table:<name>(info[, bound]) for each behaviour call the table has a function for.
class ScriptBehaviour : public engine::PlayableBehaviour {
 public:
  // The table is taken by value and moved into the member, so the behaviour holds it until it is
  // destroyed. No function is looked up here: each callback asks for its function when it runs, so
  // a function a script puts in the table later is found from the next call on.
  explicit ScriptBehaviour(LuaTable table) : table_(std::move(table)) {}
  void OnGraphStart(const FrameInfo& info) override { Call("OnGraphStart", info); }
  void OnGraphStop(const FrameInfo& info) override { Call("OnGraphStop", info); }
  void OnBehaviourPlay(const FrameInfo& info) override { Call("OnBehaviourPlay", info); }
  void OnBehaviourPause(const FrameInfo& info) override { Call("OnBehaviourPause", info); }
  void PrepareFrame(const FrameInfo& info) override { Call("PrepareFrame", info); }
  // Has its own body because the Lua function gets a third argument that Call has no room for. The
  // Lua side sees (table, info, bound), with the bound object wrapped in a Handle rather than
  // passed as a bare pointer.
  void ProcessFrame(const FrameInfo& info, SceneObject* bound) override {
    LuaFunction f = table_.GetFunction("ProcessFrame");
    // A table without this function gives one that is not alive, and the call is skipped; every
    // callback is therefore optional.
    if (f.IsAlive()) f.Call(table_, LuaArg::Value(info), engine::Handle<SceneObject>(bound));
  }
  // The only callback without a FrameInfo: the Lua function receives just the table.
  void OnPlayableDestroy() override {
    LuaFunction f = table_.GetFunction("OnPlayableDestroy");
    if (f.IsAlive()) f.Call(table_);
  }

 private:
  // Shared by the five callbacks that pass nothing but the frame. The table goes first, so a
  // function declared with a colon in Lua receives it as self.
  void Call(const char* name, const FrameInfo& info) {
    LuaFunction f = table_.GetFunction(name);
    if (f.IsAlive()) f.Call(table_, LuaArg::Value(info));
  }
  LuaTable table_;
};

class ScriptPlayableAsset : public engine::PlayableAsset {
 public:
  explicit ScriptPlayableAsset(LuaTable table) : table_(std::move(table)) {}
  // Each call makes a separate behaviour for the caller to own. table_ is copied, not moved,
  // because the asset needs it again if it is asked for another behaviour. The scene object plays
  // no part in the result.
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(SceneObject&) override {
    return std::make_unique<ScriptBehaviour>(table_);
  }

 private:
  LuaTable table_;
};
}  // namespace

// A script wraps a table in a ScriptPlayableAsset, adds it as a clip to a track from
// TimelineAsset.AddTrack, then sets the timeline on a director and plays it. PlayableAsset is
// registered ahead of ScriptPlayableAsset, which names it as its base.
void RegisterEngineTimelineBindings(Binder& binder) {
  using namespace engine;

  binder.Class<FrameInfo>("Engine.Timeline.FrameInfo")
      .Constructor<>()
      .Field("deltaTime", &FrameInfo::deltaTime)
      .Field("localTime", &FrameInfo::localTime)
      .Field("duration", &FrameInfo::duration)
      .Field("time", &FrameInfo::time)
      .Field("weight", &FrameInfo::weight);

  // Registered without a constructor or members; it is the type AddClip accepts, and
  // ScriptPlayableAsset is the way to make one from here.
  binder.Class<PlayableAsset>("Engine.Timeline.PlayableAsset");
  binder.Class<ScriptPlayableAsset, PlayableAsset>("Engine.Timeline.ScriptPlayableAsset")
      .Factory([](LuaTable table) {
        // Checked before the move, so a bad argument fails at construction and not in the middle
        // of playback.
        if (!table.IsAlive()) throw std::invalid_argument("ScriptPlayableAsset failed: a table is needed");
        return std::make_shared<ScriptPlayableAsset>(std::move(table));
      });

  // There is no constructor or factory: scripts get tracks from AddTrack or GetTrack.
  binder.Class<TimelineTrack>("Engine.Timeline.Track")
      .Property("name", &TimelineTrack::Name)
      .Property("muted", &TimelineTrack::IsMuted, &TimelineTrack::SetMuted)
      .Property("clipCount", [](const TimelineTrack& t) { return static_cast<int>(t.Clips().size()); })
      .Method("AddClip", [](TimelineTrack& t, double start, double duration,
                            std::shared_ptr<PlayableAsset> asset, std::optional<std::string> name) {
        // Shifted to count from 1, as GetTrack's index does: a 0 from the engine reaches the
        // script as 1. A clip without a name gets an empty one.
        return static_cast<int>(t.AddClip(start, duration, std::move(asset), name.value_or(""))) + 1;
      });

  binder.Class<TimelineAsset>("Engine.Timeline.TimelineAsset")
      .Factory([]() { return std::make_shared<TimelineAsset>(); })
      .Method("AddTrack", [](TimelineAsset& t,
                             std::optional<std::string> name) { return t.AddTrack(name.value_or("Track")); })
      .Method("GetTrack",
              [](const TimelineAsset& t, int index) -> std::shared_ptr<TimelineTrack> {
                // With three tracks, 1 to 3 are accepted and 0 or 4 gives nil. The check must come
                // before the subtraction, since index 0 would otherwise turn into a huge
                // std::size_t.
                if (index < 1 || index > static_cast<int>(t.Tracks().size())) return nullptr;
                return t.Tracks()[static_cast<std::size_t>(index - 1)];
              })
      .Property("trackCount", [](const TimelineAsset& t) { return static_cast<int>(t.Tracks().size()); })
      .Property("duration", &TimelineAsset::Duration);

  binder.Class<PlayableDirector, Component>("Engine.Timeline.Director")
      .Property("timeline", &PlayableDirector::Timeline,
                [](PlayableDirector& d, std::shared_ptr<TimelineAsset> t) { d.SetTimeline(std::move(t)); })
      .Method("SetBinding", [](PlayableDirector& d, std::shared_ptr<TimelineTrack> track,
                               SceneObject* obj) { d.SetBinding(track, obj); })
      .Method("GetBinding",
              [](PlayableDirector& d, std::shared_ptr<TimelineTrack> track) {
                return engine::Handle<SceneObject>(d.GetBinding(track));
              })
      .Method("Play", &PlayableDirector::Play)
      .Method("Pause", &PlayableDirector::Pause)
      .Method("Resume", &PlayableDirector::Resume)
      .Method("Stop", &PlayableDirector::Stop)
      .Method("Evaluate", &PlayableDirector::Evaluate)
      .Property("time", &PlayableDirector::Time, &PlayableDirector::SetTime)
      .Property("duration", &PlayableDirector::Duration)
      .Property("isPlaying", &PlayableDirector::IsPlaying)
      // 0 stopped, 1 playing, 2 paused.
      .Property("state", [](const PlayableDirector& d) { return static_cast<int>(d.State()); })
      // 0 none, 1 hold, 2 loop.
      .Property(
          "wrapMode", [](const PlayableDirector& d) { return static_cast<int>(d.WrapMode()); },
          [](PlayableDirector& d, int mode) {
            // The range is tested before the cast because a cast from int checks nothing: 2 is
            // accepted as loop, while 3 throws and leaves the current mode in place.
            if (mode < 0 || mode > 2) throw std::invalid_argument("wrapMode failed: expected 0, 1 or 2");
            d.SetWrapMode(static_cast<DirectorWrapMode>(mode));
          })
      .Property("playOnAwake", &PlayableDirector::PlayOnAwake, &PlayableDirector::SetPlayOnAwake)
      .Property("useUnscaledTime", &PlayableDirector::UsesUnscaledTime,
                &PlayableDirector::SetUsesUnscaledTime);
}

}  // namespace bridge::detail
