/*
 * Runs a clock for each track from the engine's frame delta and reports the tracks that reached
 * their duration; unused tracks have an empty name and are skipped.
 */
#include "engine/fx/skeleton_graphic.h"

#include "engine/core/engine.h"

namespace engine {

void SkeletonAnimationState::SetAnimation(int track, std::string name, float duration, bool loop) {
  if (track < 0) return;
  if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(static_cast<std::size_t>(track) + 1);
  tracks_[static_cast<std::size_t>(track)] = {std::move(name), duration < 0 ? 0 : duration, loop, 0};
}

void SkeletonAnimationState::ClearTrack(int track) {
  if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size()) tracks_[static_cast<std::size_t>(track)] = {};
}

std::string SkeletonAnimationState::Current(int track) const {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return {};
  return tracks_[static_cast<std::size_t>(track)].name;
}

void SkeletonAnimationState::Update(float dt) {
  std::vector<int> completed;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    Track& t = tracks_[i];
    if (t.name.empty()) continue;
    t.time += dt;
    if (t.time < t.duration) continue;
    completed.push_back(static_cast<int>(i));
    // Time past the end carries into the next loop: 1.1 s into a 1 s loop leaves 0.1. A zero
    // duration counts as a single play, since subtracting zero would never finish.
    if (t.loop && t.duration > 0) {
      while (t.time >= t.duration) t.time -= t.duration;
    } else {
      t = {};
    }
  }
  // Raised only after the walk, because a handler may call SetAnimation and resize the tracks
  // while they are being visited.
  for (int track : completed) complete.Raise(track);
}

void SkeletonGraphic::OnUpdate() {
  state_->Update(GetEngine().GetTime().Delta());
}

}  // namespace engine
