#include "engine/fx/particle_system.h"

#include "engine/core/engine.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), simulationSpeed_(other.simulationSpeed_),
      playOnStart_(other.playOnStart_),
      main_(other.main_),
      emission_(other.emission_) {}

void ParticleSystem::Simulate(float seconds, bool restart) {
  controlled_ = true;
  playing_ = false;
  if (restart) playbackTime_ = 0;
  if (seconds > 0) playbackTime_ += seconds;
}

void ParticleSystem::Play() {
  controlled_ = true;
  if (playing_) return;
  playing_ = true;
  playbackTime_ = 0;
}

void ParticleSystem::Stop() {
  controlled_ = true;
  playing_ = false;
  playbackTime_ = 0;
}

void ParticleSystem::OnStart() {
  if (playOnStart_ && !controlled_) Play();
}

void ParticleSystem::OnUpdate() {
  if (playing_) playbackTime_ += static_cast<double>(GetEngine().GetTime().Delta()) * simulationSpeed_;
}

std::unique_ptr<Component> ParticleSystem::Clone() const {
  return CloneAs<ParticleSystem>();
}

}  // namespace engine
