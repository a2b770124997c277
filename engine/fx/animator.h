// Animation players of a scene object: the state-machine animator and the older clip-list animation.
// Both carry a playback speed that scales how fast their playback time runs; clips and states come with
// the work that needs them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
 public:
  Animator() = default;
  // Clones carry the speed; their playback starts from the beginning.
  Animator(const Animator& other);

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  // Seconds of playback, advanced by the scaled frame time times the speed while enabled.
  double PlaybackTime() const { return playbackTime_; }

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  float speed_ = 1;
  double playbackTime_ = 0;
};

class LegacyAnimation : public Component {
 public:
  LegacyAnimation() = default;
  LegacyAnimation(const LegacyAnimation& other);

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  double PlaybackTime() const { return playbackTime_; }

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  float speed_ = 1;
  double playbackTime_ = 0;
};

}  // namespace engine
