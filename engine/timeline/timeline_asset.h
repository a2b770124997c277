// A timeline: ordered tracks, each holding clips at start times with durations and an asset each. Tracks
// are bound to scene objects on the director that plays them, not here, so one timeline can be played
// on several objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/timeline/playable.h"

namespace engine {

struct TimelineClip {
  std::string displayName;
  double start = 0;
  double duration = 1;
  PlayableAssetPtr asset;
  double End() const { return start + duration; }
};

class TimelineTrack {
 public:
  explicit TimelineTrack(std::string name = "Track") : name_(std::move(name)) {}
  virtual ~TimelineTrack() = default;
  const std::string& Name() const { return name_; }
  // Negative durations count as zero (a clip that never plays). Returns the clip's index.
  std::size_t AddClip(double start, double duration, PlayableAssetPtr asset, std::string displayName = {});
  const std::vector<TimelineClip>& Clips() const { return clips_; }
  // Muted tracks are left out of the graph.
  bool IsMuted() const { return muted_; }
  void SetMuted(bool muted) { muted_ = muted; }

 private:
  std::string name_;
  std::vector<TimelineClip> clips_;
  bool muted_ = false;
};

using TimelineTrackPtr = std::shared_ptr<TimelineTrack>;

class TimelineAsset {
 public:
  TimelineTrackPtr AddTrack(std::string name = "Track");
  // A track of a kind of its own (one that only takes its own clips, say).
  template <class T>
  std::shared_ptr<T> AddTrackOf(std::string name = "Track") {
    auto track = std::make_shared<T>(std::move(name));
    tracks_.push_back(track);
    return track;
  }
  const std::vector<TimelineTrackPtr>& Tracks() const { return tracks_; }
  // The end of the last clip.
  double Duration() const;

 private:
  std::vector<TimelineTrackPtr> tracks_;
};

using TimelineAssetPtr = std::shared_ptr<TimelineAsset>;

}  // namespace engine
