#include "engine/fx/particle_system.h"

#include "engine/core/engine.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), simulationSpeed_(other.simulationSpeed_), playOnCreate_(other.playOnCreate_) {}

void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  playbackTime_ = 0;
}

void ParticleSystem::Stop() {
  playing_ = false;
  playbackTime_ = 0;
}

void ParticleSystem::OnCreate() {
  if (playOnCreate_) Play();
}

void ParticleSystem::OnUpdate() {
  if (playing_) playbackTime_ += static_cast<double>(GetEngine().GetTime().Delta()) * simulationSpeed_;
}

std::unique_ptr<Component> ParticleSystem::Clone() const {
  return CloneAs<ParticleSystem>();
}

}  // namespace engine
