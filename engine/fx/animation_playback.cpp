#include "engine/fx/animation_playback.h"

#include <algorithm>

namespace engine {

void AnimationPlayback::Start(AnimationClipPtr clip) {
  clip_ = std::move(clip);
  time_ = 0;
  playing_ = clip_ != nullptr;
  fresh_ = true;
  ++generation_;
}

void AnimationPlayback::Stop() {
  playing_ = false;
  time_ = 0;
  ++generation_;
}

void AnimationPlayback::Collect(double from, double to, bool includeFrom,
                                std::vector<AnimationClipEvent>& out) const {
  const double length = clip_->Length();
  for (const auto& e : clip_->Events()) {
    const double t = std::clamp(static_cast<double>(e.time), 0.0, length);
    if ((includeFrom ? t >= from : t > from) && t <= to) out.push_back(e);
  }
}

void AnimationPlayback::Advance(double dt, std::vector<AnimationClipEvent>& out) {
  out.clear();
  if (!playing_ || !clip_) return;
  if (dt < 0) dt = 0;
  const double length = clip_->Length();
  bool includeFrom = fresh_;
  fresh_ = false;
  double from = time_;
  double to = time_ + dt;
  if (to < length) {
    Collect(from, to, includeFrom, out);
    time_ = to;
    return;
  }
  if (!clip_->IsLooping() || length <= 0) {
    Collect(from, length, includeFrom, out);
    time_ = length;
    playing_ = false;
    return;
  }
  // Looping: finish this loop, then whole loops, then the part of the last one.
  int loops = 0;
  while (to >= length) {
    Collect(from, length, includeFrom, out);
    to -= length;
    from = 0;
    includeFrom = true;
    if (++loops >= kMaxLoopsPerAdvance) {
      to = 0;
      break;
    }
  }
  // A wrap that lands exactly on the end leaves the new loop's start (and its events at 0) to the next
  // advance.
  if (to > 0) {
    Collect(0, to, true, out);
    time_ = to;
  } else {
    time_ = 0;
    fresh_ = true;
  }
}

}  // namespace engine
