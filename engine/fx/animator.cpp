/*
 * Runs the two animation players on the scaled frame time. The state-machine one only accumulates
 * playback time; the clip-list one also hands the step to its AnimationPlayback and fires the
 * events that come back. Play and Stop set controlled_, which OnStart reads to decide whether the
 * first clip still starts by itself.
 */
#include "engine/fx/animator.h"

#include "engine/core/engine.h"
#include "engine/fx/animation_event_dispatch.h"

namespace engine {

Animator::Animator(const Animator& other)
    : Component(other), speed_(other.speed_), avatar_(other.avatar_), culling_(other.culling_) {}

void Animator::OnUpdate() {
  playbackTime_ += static_cast<double>(GetEngine().GetTime().Delta()) * speed_;
}

std::unique_ptr<Component> Animator::Clone() const {
  return CloneAs<Animator>();
}

// The clip pointers are shared with the source. playback_ and controlled_ keep their defaults, so
// a clone of a playing or stopped animation can still start automatically.
LegacyAnimation::LegacyAnimation(const LegacyAnimation& other)
    : Component(other),
      speed_(other.speed_),
      clips_(other.clips_),
      playAutomatically_(other.playAutomatically_) {}

void LegacyAnimation::AddClip(AnimationClipPtr clip) {
  if (!clip) return;
  for (auto& existing : clips_) {
    if (existing->Name() == clip->Name()) {
      // Replacing in place keeps the clip's position, so a replaced first clip is still the one
      // Play("") and OnStart pick.
      existing = std::move(clip);
      return;
    }
  }
  clips_.push_back(std::move(clip));
}

AnimationClipPtr LegacyAnimation::GetClip(const std::string& name) const {
  for (const auto& clip : clips_) {
    if (clip->Name() == name) return clip;
  }
  return nullptr;
}

bool LegacyAnimation::Play(const std::string& name) {
  // Set before the lookup, so even a Play that finds no clip rules out the automatic start. Such a
  // failure leaves a clip already running untouched.
  controlled_ = true;
  AnimationClipPtr clip = name.empty() ? (clips_.empty() ? nullptr : clips_.front()) : GetClip(name);
  if (!clip) {
    GetEngine().GetConsole().Warning("Play failed for '" +
                                     (name.empty() ? std::string("<first clip>") : name) +
                                     "': no such clip on " + DebugName());
    return false;
  }
  playback_.Start(std::move(clip));
  return true;
}

void LegacyAnimation::OnStart() {
  if (!controlled_ && playAutomatically_ && !clips_.empty()) playback_.Start(clips_.front());
}

void LegacyAnimation::OnUpdate() {
  const double dt = static_cast<double>(GetEngine().GetTime().Delta()) * speed_;
  playbackTime_ += dt;
  if (!playback_.IsPlaying()) return;
  std::vector<AnimationClipEvent> crossed;
  playback_.Advance(dt, crossed);
  if (crossed.empty()) return;
  // Taken before the first event fires, because a handler may destroy this component; the handle
  // has to be tested before members are read again.
  Handle<LegacyAnimation> self(this);
  const std::uint64_t generation = playback_.Generation();
  for (const auto& event : crossed) {
    FireAnimationEvent(Owner(), event);
    // A handler may have stopped or restarted the clip, or destroyed or switched off its object: the
    // events left belong to a playback that no longer runs.
    if (!self || playback_.Generation() != generation || !IsActiveAndEnabled()) return;
  }
}

std::unique_ptr<Component> LegacyAnimation::Clone() const {
  return CloneAs<LegacyAnimation>();
}

}  // namespace engine
