// Plays a timeline on its object. Time advances in the director's update by the frame's scaled delta
// (or the unscaled one), and every advance is one evaluation: clips entering, being inside and leaving
// their span get their behaviours' calls as described in playable.h.
//
// Play builds the graph when there is none (one behaviour per clip of the unmuted tracks), calls
// OnGraphStart on every behaviour and evaluates at the current time with a zero delta, so clips that
// start at 0 begin inside Play. At the end of the timeline the wrap mode decides: kNone stops (and
// rewinds), kHold stays at the end (clips ending there are left), kLoop goes back to the start, leaving
// and re-entering clips. Disabling the director pauses it (enabling it again resumes what the disable
// paused); destroying it stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/timeline/timeline_asset.h"

namespace engine {

enum class DirectorWrapMode { kNone, kHold, kLoop };
enum class DirectorState { kStopped, kPlaying, kPaused };

class PlayableDirector : public Component {
 public:
  PlayableDirector() = default;
  // Clones carry the timeline, bindings and settings; they start stopped.
  PlayableDirector(const PlayableDirector& other);
  ~PlayableDirector() override;

  const TimelineAssetPtr& Timeline() const { return timeline_; }
  // A new timeline stops the current one first.
  void SetTimeline(TimelineAssetPtr timeline);
  void SetBinding(const TimelineTrackPtr& track, SceneObject* object);
  SceneObject* GetBinding(const TimelineTrackPtr& track) const;

  void Play();
  void Pause();
  // Resumes a paused director (Play does the same).
  void Resume();
  void Stop();
  DirectorState State() const { return state_; }
  bool IsPlaying() const { return state_ == DirectorState::kPlaying; }

  double Time() const { return time_; }
  // Moves the time; while playing or paused the next evaluation starts from there.
  void SetTime(double t) { time_ = t < 0 ? 0 : t; }
  double Duration() const { return timeline_ ? timeline_->Duration() : 0; }
  DirectorWrapMode WrapMode() const { return wrap_; }
  void SetWrapMode(DirectorWrapMode mode) { wrap_ = mode; }
  bool PlayOnAwake() const { return playOnAwake_; }
  // Starts playing at the director's first frame when a timeline is set then.
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
  bool UsesUnscaledTime() const { return unscaledTime_; }
  void SetUsesUnscaledTime(bool on) { unscaledTime_ = on; }

  // One evaluation after `dt` seconds; the update calls it with the frame's delta while playing.
  void Evaluate(float dt);

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  struct Node {
    TimelineTrackPtr track;
    TimelineClip clip;
    std::unique_ptr<PlayableBehaviour> behaviour;
    bool active = false;
  };
  struct Binding {
    std::weak_ptr<TimelineTrack> track;
    Handle<SceneObject> object;
  };

  void BuildGraph();
  void DestroyGraph();
  void EvaluateAt(double time, float dt);
  void PauseActive();
  FrameInfo InfoFor(const Node& node, float dt) const;

  TimelineAssetPtr timeline_;
  std::vector<Binding> bindings_;
  std::vector<Node> graph_;
  bool graphBuilt_ = false;
  DirectorState state_ = DirectorState::kStopped;
  double time_ = 0;
  DirectorWrapMode wrap_ = DirectorWrapMode::kNone;
  bool playOnAwake_ = true;
  bool unscaledTime_ = false;
  bool pausedByDisable_ = false;
  // Bumped by every evaluation, pause and stop, so a walk over the graph sees a behaviour's reentrant
  // call and ends.
  std::uint64_t evaluation_ = 0;
};

}  // namespace engine
