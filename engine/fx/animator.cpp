#include "engine/fx/animator.h"

#include "engine/core/engine.h"

namespace engine {

Animator::Animator(const Animator& other) : Component(other), speed_(other.speed_) {}

void Animator::OnUpdate() {
  playbackTime_ += static_cast<double>(GetEngine().GetTime().Delta()) * speed_;
}

std::unique_ptr<Component> Animator::Clone() const {
  return CloneAs<Animator>();
}

LegacyAnimation::LegacyAnimation(const LegacyAnimation& other) : Component(other), speed_(other.speed_) {}

void LegacyAnimation::OnUpdate() {
  playbackTime_ += static_cast<double>(GetEngine().GetTime().Delta()) * speed_;
}

std::unique_ptr<Component> LegacyAnimation::Clone() const {
  return CloneAs<LegacyAnimation>();
}

}  // namespace engine
