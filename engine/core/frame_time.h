// The clocks of one Engine, advanced by Loop::Step.
//
// Both clocks are driven by the dt given to Step, so a run with a fixed dt is deterministic: "real" time
// is the sum of unscaled deltas (the player feeds it the wall clock in normal runs).
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace engine {

class Time {
 public:
  // Slack in due-time comparisons, so that a delay of 0.3 s is due after three frames of 0.1 s despite
  // the rounding of single-precision deltas.
  static constexpr double kDueSlack = 1e-6;

  // Scaled delta of this frame; inside a fixed step, the fixed delta.
  float Delta() const { return inFixedStep_ ? fixedDelta_ : delta_; }
  float UnscaledDelta() const { return unscaledDelta_; }
  float Scale() const { return scale_; }
  // Negative scales stop time; a non-finite one is refused, since it would poison every clock.
  void SetScale(float scale) {
    if (!std::isfinite(scale)) throw std::invalid_argument("SetScale failed for 'Time': not a finite number");
    scale_ = scale < 0 ? 0 : scale;
  }
  // Scaled time since start-up (at the start of this frame).
  double Now() const { return now_; }
  double UnscaledNow() const { return realSinceStart_; }
  double RealSinceStart() const { return realSinceStart_; }
  // 0 before the first frame, 1 during the first.
  std::uint64_t Frame() const { return frame_; }
  float FixedDelta() const { return fixedDelta_; }
  void SetFixedDelta(float dt) { fixedDelta_ = dt > 0 ? dt : fixedDelta_; }
  // Scaled time at the current fixed step (inside a fixed step) or of the last one.
  double FixedNow() const { return fixedNow_; }
  bool InFixedStep() const { return inFixedStep_; }
  // A longer frame is clamped to this for scaled time and fixed steps, so a stall cannot run away.
  float MaxDelta() const { return maxDelta_; }
  void SetMaxDelta(float dt) { maxDelta_ = dt > 0 ? dt : maxDelta_; }

 private:
  friend class Loop;
  float delta_ = 0, unscaledDelta_ = 0, scale_ = 1, fixedDelta_ = 0.02f, maxDelta_ = 1.0f / 3.0f;
  double now_ = 0, realSinceStart_ = 0, fixedNow_ = 0;
  std::uint64_t frame_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
