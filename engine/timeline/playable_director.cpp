/*
 * Plays a timeline by turning its clips into a graph of behaviours and calling them as the time
 * moves. Play builds the graph, and OnUpdate feeds Evaluate, which applies the wrap mode and hands
 * a time to EvaluateAt; Stop sends the last calls and tears the graph down. Behaviours may call
 * back into the director from these calls. The shared evaluation_ counter covers that: Play,
 * Pause, Stop and EvaluateAt each raise it, and the loops in Play and EvaluateAt give up when a
 * call has changed it.
 */
#include "engine/timeline/playable_director.h"

#include <cmath>
#include <exception>

#include "engine/core/engine.h"

namespace engine {

namespace {
// A behaviour that throws is reported like any failing component callback; the other clips still get
// their calls.
template <class F>
void Guarded(PlayableDirector& director, const char* what, F&& f) {
  try {
    f();
  } catch (...) {
    director.GetEngine().GetConsole().ReportException(
        std::current_exception(), std::string(what) + " of a clip on " + director.DebugName());
  }
}
}  // namespace

// Copies only the settings. Playback state and the graph stay behind, so a clone builds behaviours
// of its own.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Component(other),
      timeline_(other.timeline_),
      bindings_(other.bindings_),
      wrap_(other.wrap_),
      playOnAwake_(other.playOnAwake_),
      unscaledTime_(other.unscaledTime_) {}

PlayableDirector::~PlayableDirector() = default;

std::unique_ptr<Component> PlayableDirector::Clone() const {
  return CloneAs<PlayableDirector>();
}

void PlayableDirector::SetTimeline(TimelineAssetPtr timeline) {
  if (timeline == timeline_) return;
  // Stops before the swap so that the old timeline's behaviours get their closing calls.
  Stop();
  timeline_ = std::move(timeline);
}

void PlayableDirector::SetBinding(const TimelineTrackPtr& track, SceneObject* object) {
  if (!track) return;
  for (auto& b : bindings_) {
    if (b.track.lock() == track) {
      b.object = object;
      return;
    }
  }
  bindings_.push_back({track, Handle<SceneObject>(object)});
}

SceneObject* PlayableDirector::GetBinding(const TimelineTrackPtr& track) const {
  for (const auto& b : bindings_) {
    if (b.track.lock() == track) return b.object.Get();
  }
  return nullptr;
}

// Nodes follow track order, then clip order, which is also the order of the calls. Muting is read
// only here, so a change during playback waits for the next graph.
void PlayableDirector::BuildGraph() {
  graph_.clear();
  graphBuilt_ = true;
  if (!timeline_) return;
  for (const auto& track : timeline_->Tracks()) {
    if (!track || track->IsMuted()) continue;
    for (const auto& clip : track->Clips()) {
      Node node{track, clip, nullptr, false};
      // A clip with no asset, or whose creation fails, keeps a node without a behaviour; the loops
      // skip its calls.
      if (clip.asset) {
        Guarded(*this, "CreateBehaviour", [&] { node.behaviour = clip.asset->CreateBehaviour(Owner()); });
      }
      graph_.push_back(std::move(node));
    }
  }
}

void PlayableDirector::DestroyGraph() {
  // Moved out first: a behaviour's last call may reach back into this director.
  std::vector<Node> graph = std::move(graph_);
  graph_.clear();
  graphBuilt_ = false;
  for (auto& node : graph) {
    if (node.behaviour) Guarded(*this, "OnPlayableDestroy", [&] { node.behaviour->OnPlayableDestroy(); });
  }
}

FrameInfo PlayableDirector::InfoFor(const Node& node, float dt) const {
  FrameInfo info;
  info.deltaTime = dt;
  info.time = time_;
  info.duration = node.clip.duration;
  info.localTime = time_ - node.clip.start;
  // Clamped to the clip: for a start of 2 and a length of 3, a director time of 6 gives 3, not 4.
  if (info.localTime < 0) info.localTime = 0;
  if (info.localTime > info.duration) info.localTime = info.duration;
  return info;
}

void PlayableDirector::PauseActive() {
  for (std::size_t i = 0; i < graph_.size(); ++i) {
    if (!graph_[i].active) continue;
    // Cleared before the call, so a behaviour that stops the director from here is not paused
    // twice.
    graph_[i].active = false;
    if (graph_[i].behaviour) {
      const FrameInfo info = InfoFor(graph_[i], 0);
      Guarded(*this, "OnBehaviourPause", [&] { graph_[i].behaviour->OnBehaviourPause(info); });
    }
  }
}

void PlayableDirector::EvaluateAt(double time, float dt) {
  time_ = time;
  const std::uint64_t round = ++evaluation_;
  // Indexes, not iterators: a behaviour may stop the director (and clear the graph) from any call, and
  // the evaluation ends there.
  for (std::size_t i = 0; i < graph_.size(); ++i) {
    Node& node = graph_[i];
    // The end is exclusive: a clip from 1 to 3 is active at 1 but not at 3, and one of zero length
    // never is.
    const bool inside = node.clip.duration > 0 && time_ >= node.clip.start && time_ < node.clip.End();
    if (inside == node.active) continue;
    // Set before the call: if OnBehaviourPlay stops the director, PauseActive still finds this
    // clip active and pauses it.
    node.active = inside;
    if (!node.behaviour) continue;
    const FrameInfo info = InfoFor(node, dt);
    if (inside) {
      Guarded(*this, "OnBehaviourPlay", [&] { graph_[i].behaviour->OnBehaviourPlay(info); });
    } else {
      Guarded(*this, "OnBehaviourPause", [&] { graph_[i].behaviour->OnBehaviourPause(info); });
    }
    if (round != evaluation_) return;
  }
  for (std::size_t i = 0; i < graph_.size(); ++i) {
    if (!graph_[i].active || !graph_[i].behaviour) continue;
    const FrameInfo info = InfoFor(graph_[i], dt);
    Guarded(*this, "PrepareFrame", [&] { graph_[i].behaviour->PrepareFrame(info); });
    if (round != evaluation_) return;
  }
  for (std::size_t i = 0; i < graph_.size(); ++i) {
    if (!graph_[i].active || !graph_[i].behaviour) continue;
    const FrameInfo info = InfoFor(graph_[i], dt);
    // Looked up each frame, so a new binding takes effect without a rebuild.
    SceneObject* bound = GetBinding(graph_[i].track);
    Guarded(*this, "ProcessFrame", [&] { graph_[i].behaviour->ProcessFrame(info, bound); });
    if (round != evaluation_) return;
  }
}

void PlayableDirector::Play() {
  if (state_ == DirectorState::kPlaying) return;
  if (state_ == DirectorState::kPaused) {
    Resume();
    return;
  }
  if (!timeline_) return;
  if (!graphBuilt_) BuildGraph();
  state_ = DirectorState::kPlaying;
  const std::uint64_t round = ++evaluation_;
  for (std::size_t i = 0; i < graph_.size(); ++i) {
    if (!graph_[i].behaviour) continue;
    const FrameInfo info = InfoFor(graph_[i], 0);
    Guarded(*this, "OnGraphStart", [&] { graph_[i].behaviour->OnGraphStart(info); });
    if (round != evaluation_) return;
  }
  EvaluateAt(time_, 0);
}

void PlayableDirector::Pause() {
  if (state_ != DirectorState::kPlaying) return;
  state_ = DirectorState::kPaused;
  ++evaluation_;
  PauseActive();
}

void PlayableDirector::Resume() {
  if (state_ != DirectorState::kPaused) return;
  state_ = DirectorState::kPlaying;
  // Pause made every clip inactive, so this sends OnBehaviourPlay again to those under the current
  // time.
  EvaluateAt(time_, 0);
}

void PlayableDirector::Stop() {
  // An explicit stop also cancels the resume that OnEnable would do.
  pausedByDisable_ = false;
  if (state_ == DirectorState::kStopped && !graphBuilt_) return;
  const bool wasRunning = state_ != DirectorState::kStopped;
  state_ = DirectorState::kStopped;
  ++evaluation_;
  PauseActive();
  if (wasRunning) {
    for (std::size_t i = 0; i < graph_.size(); ++i) {
      if (!graph_[i].behaviour) continue;
      const FrameInfo info = InfoFor(graph_[i], 0);
      Guarded(*this, "OnGraphStop", [&] { graph_[i].behaviour->OnGraphStop(info); });
    }
  }
  DestroyGraph();
  // Reset last, so the closing calls still see the time at which playback stopped.
  time_ = 0;
}

void PlayableDirector::Evaluate(float dt) {
  if (state_ != DirectorState::kPlaying) return;
  if (dt < 0) dt = 0;
  const double duration = Duration();
  double next = time_ + dt;
  if (next >= duration) {
    switch (wrap_) {
      case DirectorWrapMode::kNone:
        EvaluateAt(duration, dt);
        if (state_ == DirectorState::kPlaying) Stop();
        return;
      case DirectorWrapMode::kHold:
        next = duration;
        break;
      case DirectorWrapMode::kLoop:
        // Guards the fmod below, which yields NaN for a zero duration.
        if (duration <= 0) {
          next = 0;
        } else {
          // Through the end first so clips that run to it are left, then into the new loop.
          EvaluateAt(duration, dt);
          if (state_ != DirectorState::kPlaying) return;
          // The value dates from before the pass through the end: at a duration of 5, 12.5 becomes
          // 2.5. Whole loops skipped by a long frame are not played.
          next = std::fmod(next, duration);
        }
        break;
    }
  }
  EvaluateAt(next, dt);
}

void PlayableDirector::OnStart() {
  if (playOnAwake_ && timeline_ && state_ == DirectorState::kStopped) Play();
}

void PlayableDirector::OnUpdate() {
  if (state_ != DirectorState::kPlaying) return;
  const engine::Time& clock = GetEngine().GetTime();
  Evaluate(unscaledTime_ ? clock.UnscaledDelta() : clock.Delta());
}

void PlayableDirector::OnEnable() {
  // Resumes only what OnDisable paused; a director paused by hand stays paused.
  if (pausedByDisable_) {
    pausedByDisable_ = false;
    Resume();
  }
}

void PlayableDirector::OnDisable() {
  if (state_ != DirectorState::kPlaying) return;
  Pause();
  pausedByDisable_ = true;
}

void PlayableDirector::OnDestroy() {
  Stop();
}

}  // namespace engine
