// The settings of a particle emitter that game code reads and sets: the main module (how long it runs,
// whether it loops, when particles start and how long they live, their colour, how many at most) and the
// emission module (a steady rate and bursts at set times) and the sprite-sheet module. The particles are
// simulated by the system and read by whoever draws them.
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
  // The value for a random draw in [0, 1): between the two constants, else the constant.
  float Evaluate(float random01) const {
    return mode == Mode::kTwoConstants ? constantMin + (constantMax - constantMin) * random01 : constant;
  }
};

enum class ParticleSpace { kLocal, kWorld };
enum class ParticleScaling { kHierarchy, kLocal, kShape };

struct ParticleMainModule {
  float duration = 5;
  bool loop = true;
  MinMaxCurve startDelay{0};
  MinMaxCurve startLifetime{5};
  Color startColor = Color::White();
  MinMaxCurve startSpeed{5};
  MinMaxCurve startSize{1};
  MinMaxCurve startRotation{0};  // degrees
  int maxParticles = 1000;
  ParticleSpace simulationSpace = ParticleSpace::kLocal;
  ParticleScaling scalingMode = ParticleScaling::kLocal;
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

// Splits the particle texture into tiles x × tiles y frames played over each particle's life.
struct ParticleTextureSheetModule {
  enum class Animation { kWholeSheet, kSingleRow };
  bool enabled = false;
  int tilesX = 1, tilesY = 1;
  Animation animation = Animation::kWholeSheet;
  int rowIndex = 0;
  float cycleCount = 1;
};

// One live particle. Its motion is closed-form from its birth, so moving the system on in one step or in
// many lands every particle at the same place.
struct Particle {
  Vector3 position;
  Vector3 velocity;
  Color color = Color::White();
  float size = 1;
  float rotation = 0;  // degrees
  float remainingLifetime = 0;
  float startLifetime = 0;
  Vector3 origin;         // where it was born, in the simulation space
  double birthTime = 0;   // playback time of its birth
};

}  // namespace engine
