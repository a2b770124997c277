/*
 * Keeps clips and tracks in the order they are added and works out the timeline's length from them
 * on each request.
 */
#include "engine/timeline/timeline_asset.h"

#include <algorithm>

namespace engine {

std::size_t TimelineTrack::AddClip(double start, double duration, PlayableAssetPtr asset,
                                   std::string displayName) {
  clips_.push_back(
      {std::move(displayName), start < 0 ? 0 : start, duration < 0 ? 0 : duration, std::move(asset)});
  // Clips are only appended, so an index handed out earlier keeps naming the same clip.
  return clips_.size() - 1;
}

TimelineTrackPtr TimelineAsset::AddTrack(std::string name) {
  tracks_.push_back(std::make_shared<TimelineTrack>(std::move(name)));
  return tracks_.back();
}

// Muted tracks count too, and a timeline without clips lasts 0.
double TimelineAsset::Duration() const {
  double end = 0;
  for (const auto& track : tracks_) {
    for (const auto& clip : track->Clips()) end = std::max(end, clip.End());
  }
  return end;
}

}  // namespace engine
