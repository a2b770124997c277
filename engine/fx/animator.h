// Animation players of a scene object: the state-machine animator and the older clip-list animation.
// Both carry a playback speed that scales how fast their playback time runs; states come with the work
// that needs them. The clip-list animation plays clips and raises their events (animation_playback.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/fx/animation_clip.h"
#include "engine/fx/animation_playback.h"

namespace engine {

// When an animator off screen still runs: always, only updating transforms, or not at all.
enum class AnimatorCulling { kAlwaysAnimate, kCullUpdateTransforms, kCullCompletely };

class Animator : public Component {
 public:
  Animator() = default;
  // Clones carry the speed, avatar and culling mode; their playback starts from the beginning.
  Animator(const Animator& other);

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  // Seconds of playback, advanced by the scaled frame time times the speed while enabled.
  double PlaybackTime() const { return playbackTime_; }

  // The rig description the animator plays on; empty for none.
  const std::string& Avatar() const { return avatar_; }
  void SetAvatar(std::string avatar) { avatar_ = std::move(avatar); }
  AnimatorCulling CullingMode() const { return culling_; }
  void SetCullingMode(AnimatorCulling mode) { culling_ = mode; }

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  float speed_ = 1;
  double playbackTime_ = 0;
  std::string avatar_;
  AnimatorCulling culling_ = AnimatorCulling::kAlwaysAnimate;
};

class LegacyAnimation : public Component {
 public:
  LegacyAnimation() = default;
  // Clones carry the speed, the clips and the clip to play first; they start stopped.
  LegacyAnimation(const LegacyAnimation& other);

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  double PlaybackTime() const { return playbackTime_; }

  // Clips by name; adding a clip with a name already present replaces it.
  void AddClip(AnimationClipPtr clip);
  AnimationClipPtr GetClip(const std::string& name) const;
  std::size_t ClipCount() const { return clips_.size(); }
  // Starts the named clip (the first one added when empty) from its beginning; false when missing.
  // Its time advances with the frame's scaled delta times the speed, and the events it crosses fire.
  bool Play(const std::string& name = {});
  void Stop() {
    controlled_ = true;
    playback_.Stop();
  }
  bool IsPlaying() const { return playback_.IsPlaying(); }
  const AnimationClipPtr& PlayingClip() const { return playback_.Clip(); }
  double ClipTime() const { return playback_.Time(); }
  // Plays the first clip at the first frame (on by default) unless Play or Stop came before.
  bool PlayAutomatically() const { return playAutomatically_; }
  void SetPlayAutomatically(bool on) { playAutomatically_ = on; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  float speed_ = 1;
  double playbackTime_ = 0;
  std::vector<AnimationClipPtr> clips_;
  AnimationPlayback playback_;
  bool playAutomatically_ = true;
  bool controlled_ = false;
};

}  // namespace engine
