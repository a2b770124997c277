// The settings of a particle emitter that game code reads and sets: the main module (how long it runs,
// whether it loops, when particles start and how long they live, their colour, how many at most) and the
// emission module (a steady rate and bursts at set times). Particles are not drawn; what is modelled is
// how many are alive at a playback time, which is all the framework reads.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

// A value that is one constant or a range of two (curve modes are known by name only: their shape is not
// modelled, and their largest value is the constant).
struct MinMaxCurve {
  enum class Mode { kConstant, kCurve, kTwoCurves, kTwoConstants };
  Mode mode = Mode::kConstant;
  float constant = 0;
  float constantMin = 0;
  float constantMax = 0;

  MinMaxCurve() = default;
  explicit MinMaxCurve(float c) : constant(c) {}
  MinMaxCurve(float low, float high) : mode(Mode::kTwoConstants), constantMin(low), constantMax(high) {}
  float Max() const { return mode == Mode::kTwoConstants ? constantMax : constant; }
};

struct ParticleMainModule {
  float duration = 5;
  bool loop = true;
  MinMaxCurve startDelay{0};
  MinMaxCurve startLifetime{5};
  Color startColor = Color::White();
  int maxParticles = 1000;
};

struct ParticleBurst {
  float time = 0;
  int count = 30;
};

struct ParticleEmissionModule {
  bool enabled = true;
  MinMaxCurve rateOverTime{10};
  std::vector<ParticleBurst> bursts;
};

// Particles alive `time` seconds after playing started: those emitted (steadily and in bursts, after the
// start delay, within the duration unless looping) whose lifetime has not run out, at most maxParticles.
int LiveParticles(const ParticleMainModule& main, const ParticleEmissionModule& emission, double time);

}  // namespace engine
