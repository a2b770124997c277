/*
 * Simulates particles from the emitter settings, with their births and random draws derived from
 * the seed and emission indices. Play drives it through OnUpdate and Simulate drives it by hand;
 * both end in Advance, which moves the clock, drops expired particles and then lets Emit spawn
 * what came due. rateEmitted_ and burstsDoneTo_ remember what was already emitted, so they must be
 * reset together with the clock, as Rewind does.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/mix.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

float Draw(std::uint64_t key, int n) {
  // Keeps the top 24 bits and divides by 2^24, which a float holds exactly, so the result is at
  // least 0 and below 1.
  return static_cast<float>(Mix64(key + static_cast<std::uint64_t>(n)) >> 40) / 16777216.0f;
}

void Place(Particle& p, double now) {
  // Position is worked out from origin and age, not added up per frame, so it does not depend on
  // how time was split into steps.
  const double age = now - p.birthTime;
  p.remainingLifetime = static_cast<float>(p.startLifetime - age);
  p.position = p.origin + p.velocity * static_cast<float>(age);
}

}  // namespace

// The seed is copied but the playback state is not, so a clone starts empty and repeats the same
// draws.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), simulationSpeed_(other.simulationSpeed_),
      playOnStart_(other.playOnStart_),
      main_(other.main_),
      emission_(other.emission_),
      textureSheet_(other.textureSheet_),
      seed_(other.seed_) {}

void ParticleSystem::Rewind() {
  playbackTime_ = 0;
  particles_.clear();
  rateEmitted_ = 0;
  // Far below any usual burst time, so a burst at time 0 still counts as not yet done.
  burstsDoneTo_ = -1e300;
}

void ParticleSystem::Simulate(float seconds, bool restart) {
  controlled_ = true;
  playing_ = false;
  if (restart) Rewind();
  if (seconds > 0) Advance(seconds);
}

void ParticleSystem::Play() {
  controlled_ = true;
  if (playing_) return;
  playing_ = true;
  Rewind();
}

void ParticleSystem::Stop() {
  controlled_ = true;
  playing_ = false;
  Rewind();
}

void ParticleSystem::OnStart() {
  if (playOnStart_ && !controlled_) Play();
}

void ParticleSystem::OnUpdate() {
  if (playing_) Advance(static_cast<double>(GetEngine().GetTime().Delta()) * simulationSpeed_);
}

void ParticleSystem::Advance(double seconds) {
  // Written as a negation so that NaN is turned away too.
  if (!(seconds > 0)) return;
  playbackTime_ += seconds;
  const double now = playbackTime_;
  // Compacts in place: the buffer keeps its capacity, so a warm system allocates nothing per frame.
  std::size_t kept = 0;
  for (Particle& p : particles_) {
    Place(p, now);
    if (p.remainingLifetime > 0) particles_[kept++] = p;
  }
  particles_.resize(kept);
  // Comes after the compaction, so the places of expired particles are free under maxParticles.
  Emit(now);
}

void ParticleSystem::Emit(double to) {
  if (!emission_.enabled) return;
  const double delay = main_.startDelay.Max();
  const double e1 = to - delay;
  if (e1 < 0) return;
  const double end = main_.loop ? e1 : std::min<double>(e1, main_.duration);
  const double life = std::max(0.0f, main_.startLifetime.Max());
  // Only particles born within one longest lifetime of now can still be alive; older ones are skipped,
  // which bounds a long Simulate to what is on screen.
  const double oldest = e1 - life;
  const double rate = emission_.rateOverTime.Max();
  if (rate > 0 && end > 0) {
    // Particle i is born i / rate seconds after the delay. At rate 10, a step from 0.95 to 1.25
    // has rateEmitted_ 9 and target 12, so 10, 11 and 12 are spawned.
    const long long target = static_cast<long long>(std::floor(end * rate));
    long long first = std::max(rateEmitted_ + 1, static_cast<long long>(std::floor(oldest * rate)));
    for (long long i = first; i <= target; ++i)
      Spawn(Mix64(seed_ ^ (static_cast<std::uint64_t>(i) << 8)), delay + static_cast<double>(i) / rate);
    rateEmitted_ = std::max(rateEmitted_, target);
  }
  const double doneTo = burstsDoneTo_;
  // Bursts in the span after doneTo up to e1 are handled now; moving the mark keeps the next call
  // from repeating them.
  burstsDoneTo_ = e1;
  const bool cycles = main_.loop && main_.duration > 0;
  for (std::size_t j = 0; j < emission_.bursts.size(); ++j) {
    const ParticleBurst& b = emission_.bursts[j];
    if (!main_.loop && b.time > main_.duration) continue;
    const double low = std::max(doneTo, oldest);
    // Starts at the last cycle at or before low. With duration 5, a burst at 1 and low 12, k is 2:
    // the burst at 11 is rejected below, and the next one comes at 16.
    long long k = cycles ? std::max(0LL, static_cast<long long>(std::floor((low - b.time) / main_.duration))) : 0;
    for (;; ++k) {
      const double t = b.time + static_cast<double>(k) * (cycles ? main_.duration : 0);
      if (t > e1) break;
      if (t > doneTo && t >= oldest) {
        const std::uint64_t key = Mix64(seed_ ^ ((j + 1) << 40) ^ (static_cast<std::uint64_t>(k) << 20));
        for (int m = 0; m < b.count; ++m) Spawn(Mix64(key + static_cast<std::uint64_t>(m)), delay + t);
      }
      if (!cycles) break;
    }
  }
}

void ParticleSystem::Spawn(std::uint64_t key, double birth) {
  // A particle that finds the system full is dropped, not postponed, since Emit has already
  // counted it.
  if (particles_.size() >= static_cast<std::size_t>(std::max(0, main_.maxParticles))) return;
  Particle p;
  p.startLifetime = main_.startLifetime.Evaluate(Draw(key, 1));
  // The drawn lifetime may be shorter than the longest one Emit allowed for, so a particle born
  // earlier in a long step can already be over.
  if (!(playbackTime_ - birth < p.startLifetime)) return;
  const float angle = Draw(key, 2) * 6.2831853f;
  const float speed = main_.startSpeed.Evaluate(Draw(key, 3));
  p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
  p.size = main_.startSize.Evaluate(Draw(key, 4));
  p.rotation = main_.startRotation.Evaluate(Draw(key, 5));
  p.color = main_.startColor;
  p.birthTime = birth;
  // World-space particles keep the owner's position from the moment they are spawned, so later
  // movement of the owner does not carry them along.
  if (main_.simulationSpace == ParticleSpace::kWorld) p.origin = Owner().GetTransform().Position();
  Place(p, playbackTime_);
  // Reserves the full limit with the first particle, so the buffer need not grow again unless
  // maxParticles is raised.
  if (particles_.capacity() == 0) particles_.reserve(static_cast<std::size_t>(std::max(0, main_.maxParticles)));
  particles_.push_back(p);
}

std::unique_ptr<Component> ParticleSystem::Clone() const {
  return CloneAs<ParticleSystem>();
}

}  // namespace engine
