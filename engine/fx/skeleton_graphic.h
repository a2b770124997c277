// A stand-in for a skeletal-animation UI graphic: a tint colour and an animation state with tracks. A
// track plays a named animation for its duration; a looping one completes at the end of every loop, a
// single one completes once and empties its track. No bones are posed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/signal.h"

namespace engine {

class SkeletonAnimationState {
 public:
  // Replaces what the track plays.
  void SetAnimation(int track, std::string name, float duration, bool loop);
  void ClearTrack(int track);
  std::string Current(int track) const;
  // Moves every track on; raises complete with the track index.
  void Update(float dt);

  Signal<int> complete;

 private:
  struct Track {
    std::string name;
    float duration = 0;
    bool loop = false;
    float time = 0;
  };
  std::vector<Track> tracks_;
};

class SkeletonGraphic : public Component {
 public:
  SkeletonGraphic() : state_(std::make_shared<SkeletonAnimationState>()) {}
  SkeletonGraphic(const SkeletonGraphic& other)
      : Component(other), color_(other.color_), state_(std::make_shared<SkeletonAnimationState>()) {}

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  const std::shared_ptr<SkeletonAnimationState>& State() const { return state_; }

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<SkeletonGraphic>(); }

 private:
  Color color_ = Color::White();
  std::shared_ptr<SkeletonAnimationState> state_;
};

}  // namespace engine
