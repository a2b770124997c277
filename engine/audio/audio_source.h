// Plays a clip on its scene object. Headless: playing means keeping the play position, which advances
// with scaled time every frame; a clip that is not looped stops at its end.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other)
      : Component(other), clip_(other.clip_), loop_(other.loop_), volume_(other.volume_) {}

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  // Changing the clip stops what was playing.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  float Volume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }

  // From the start of the clip; without a clip nothing plays.
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Seconds into the clip.
  float Time() const { return time_; }
  // Times Play started the clip, for whoever needs to tell one start from the next.
  int PlayCount() const { return playCount_; }

  // Plays `clip` once at a world position, on a new scene object ("One shot audio") that is destroyed
  // when the clip ends. Returns its source, or null without a clip or an engine.
  static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position,
                                      float volume = 1);

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<AudioSource>(); }

 private:
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool playing_ = false;
  float time_ = 0;
  int playCount_ = 0;
};

}  // namespace engine
