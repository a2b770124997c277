#include "engine/fx/animation_clip.h"

#include <algorithm>

namespace engine {

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length < 0 ? 0 : length), loop_(loop) {}

void AnimationClip::AddEvent(AnimationClipEvent event) {
  // After every event of the same time, so equal times fire in the order they were added.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float t, const AnimationClipEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

}  // namespace engine
