// The time of one playing clip and the events it crosses.
//
// Advance moves the time on and lists the events whose time was crossed, in time order: the first
// advance after Start takes the span [0, t], later ones (previous, t]. A looping clip that passes its end
// lists the rest of the loop, wraps and goes on from [0, ...] in the next loop, so each loop's events are
// listed once per loop even within one long frame (at most kMaxLoopsPerAdvance loops; the time beyond is
// dropped). A clip that does not loop stops at its end after listing the events up to it. A clip of zero
// length plays once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fx/animation_clip.h"

namespace engine {

class AnimationPlayback {
 public:
  static constexpr int kMaxLoopsPerAdvance = 100;

  void Start(AnimationClipPtr clip);
  void Stop();
  bool IsPlaying() const { return playing_; }
  const AnimationClipPtr& Clip() const { return clip_; }
  // Time within the current loop.
  double Time() const { return time_; }
  // Bumped by Start and Stop, so a caller firing events can tell that a handler restarted or stopped
  // the playback.
  std::uint64_t Generation() const { return generation_; }

  // Appends the crossed events to `out` (cleared first).
  void Advance(double dt, std::vector<AnimationClipEvent>& out);

 private:
  void Collect(double from, double to, bool includeFrom, std::vector<AnimationClipEvent>& out) const;

  AnimationClipPtr clip_;
  double time_ = 0;
  bool playing_ = false;
  bool fresh_ = false;  // nothing listed since Start
  std::uint64_t generation_ = 0;
};

}  // namespace engine
