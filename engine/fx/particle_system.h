// A particle emitter on a scene object: playing and stopping, a simulation speed that scales how fast its
// playback time runs, and the live particles it emits (steadily and in bursts, after the start delay,
// within the duration unless looping). Random start values are drawn from the seed and each particle's
// place in the emission, so a run is the same however it is stepped.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/fx/particle_modules.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  ParticleSystem() = default;
  // Clones carry the settings; they start stopped and rewound.
  ParticleSystem(const ParticleSystem& other);

  // Starts playing from the beginning; a system that is already playing goes on undisturbed.
  void Play();
  // Stops and rewinds; the next Play starts from the beginning.
  void Stop();
  bool IsPlaying() const { return playing_; }

  // Seconds of playback since the last Play, advanced by the scaled frame time times the simulation speed.
  double PlaybackTime() const { return playbackTime_; }

  float SimulationSpeed() const { return simulationSpeed_; }
  void SetSimulationSpeed(float speed) { simulationSpeed_ = speed < 0 ? 0 : speed; }
  // Whether the system starts playing at its first frame (on by default). A Play or Stop before then
  // wins, whichever component of the hierarchy was created first.
  bool PlayOnStart() const { return playOnStart_; }
  void SetPlayOnStart(bool on) { playOnStart_ = on; }

  ParticleMainModule& Main() { return main_; }
  const ParticleMainModule& Main() const { return main_; }
  ParticleEmissionModule& Emission() { return emission_; }
  const ParticleEmissionModule& Emission() const { return emission_; }
  ParticleTextureSheetModule& TextureSheet() { return textureSheet_; }
  const ParticleTextureSheetModule& TextureSheet() const { return textureSheet_; }
  std::uint32_t RandomSeed() const { return seed_; }
  void SetRandomSeed(std::uint32_t seed) { seed_ = seed; }
  // Moves playback on by `seconds` at once (from the start when `restart`), leaving the system paused
  // there: it does not play on by itself afterwards.
  void Simulate(float seconds, bool restart = true);
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  std::span<const Particle> Particles() const { return particles_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  // Settings (copied by clones).
  float simulationSpeed_ = 1;
  bool playOnStart_ = true;
  ParticleMainModule main_;
  ParticleEmissionModule emission_;
  ParticleTextureSheetModule textureSheet_;
  std::uint32_t seed_ = 0x5eed;
  // Runtime state (not copied).
  bool playing_ = false;
  bool controlled_ = false;  // played or stopped explicitly
  double playbackTime_ = 0;
  std::vector<Particle> particles_;
  long long rateEmitted_ = 0;    // steady-rate particles emitted since the start
  double burstsDoneTo_ = -1e300; // emission time up to which bursts have fired

  void Rewind();
  void Advance(double seconds);
  void Emit(double to);
  void Spawn(std::uint64_t key, double birth);
};

}  // namespace engine
