/*
 * Computes the live count directly from the settings and a time, without simulating particles.
 */
#include "engine/fx/particle_modules.h"

#include <algorithm>
#include <cmath>

namespace engine {

int LiveParticles(const ParticleMainModule& main, const ParticleEmissionModule& emission, double time) {
  if (!emission.enabled) return 0;
  const double elapsed = time - main.startDelay.Max();
  if (elapsed < 0) return 0;
  const double life = std::max(0.0f, main.startLifetime.Max());
  const double emitEnd = main.loop ? elapsed : std::min<double>(elapsed, main.duration);
  // Steady particles still alive were emitted in the last lifetime. At rate 10, lifetime 5 and 7
  // seconds elapsed, looping counts 2 to 7, giving 50; a duration of 5 without looping gives 30.
  const double emitStart = std::max(0.0, elapsed - life);
  double count = 0;
  const double rate = emission.rateOverTime.Max();
  if (rate > 0 && emitEnd > emitStart) count += std::floor((emitEnd - emitStart) * rate);
  for (const ParticleBurst& b : emission.bursts) {
    if (!main.loop && b.time > main.duration) continue;
    if (b.time <= elapsed && elapsed - b.time < life) count += std::max(0, b.count);
  }
  // Capped as a double, so a huge count cannot overflow the int.
  return static_cast<int>(std::min<double>(count, std::max(0, main.maxParticles)));
}

}  // namespace engine
