// Video playback as game code sees it: the engine's video player, which runs a clip of a given length
// and tells when it reaches its end (or loop point), and a stand-in for a video plug-in that reports its
// events by type. No frames are decoded; time runs with the scaled frame time.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/ui/signal.h"

namespace engine {

class VideoPlayer : public Component {
 public:
  VideoPlayer() = default;
  VideoPlayer(const VideoPlayer& other)
      : Component(other), loopPointReached(other.loopPointReached), length_(other.length_), looping_(other.looping_) {}

  double Length() const { return length_; }
  void SetLength(double seconds) { length_ = seconds > 0 ? seconds : 0; }
  bool IsLooping() const { return looping_; }
  void SetLooping(bool on) { looping_ = on; }
  bool IsPlaying() const { return playing_; }
  double Time() const { return time_; }
  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }
  void Stop() {
    playing_ = false;
    time_ = 0;
  }

  // At the end of the clip: a looping player starts over, another stops there.
  Signal<> loopPointReached;

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<VideoPlayer>(); }

 private:
  double length_ = 0;
  bool looping_ = false;
  bool playing_ = false;
  double time_ = 0;
};

class MediaPlayer : public Component {
 public:
  enum class EventType {
    kMetaDataReady,
    kReadyToPlay,
    kStarted,
    kFirstFrameReady,
    kFinishedPlaying,
    kClosing,
    kError,
  };

  MediaPlayer() = default;
  MediaPlayer(const MediaPlayer& other) : Component(other), events(other.events), length_(other.length_) {}

  double Length() const { return length_; }
  void SetLength(double seconds) { length_ = seconds > 0 ? seconds : 0; }
  bool IsPlaying() const { return playing_; }
  // Starting raises ready-to-play and started; the end raises finished-playing.
  void Play();
  void Stop();
  // What the plug-in reports, raised as it would be.
  void Raise(EventType type) { events.Raise(*this, type); }

  Signal<MediaPlayer&, EventType> events;

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<MediaPlayer>(); }

 private:
  double length_ = 0;
  bool playing_ = false;
  double time_ = 0;
};

}  // namespace engine
