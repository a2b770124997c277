// A particle emitter on a scene object. For now it carries what the framework drives: playing and
// stopping, and a simulation speed that scales how fast its playback time runs.
#pragma once

#include <memory>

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
  // Moves playback on by `seconds` at once (from the start when `restart`), leaving the system paused
  // there: it does not play on by itself afterwards.
  void Simulate(float seconds, bool restart = true);
  int ParticleCount() const { return playbackTime_ > 0 ? LiveParticles(main_, emission_, playbackTime_) : 0; }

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
  // Runtime state (not copied).
  bool playing_ = false;
  bool controlled_ = false;  // played or stopped explicitly
  double playbackTime_ = 0;
};

}  // namespace engine
