#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/core/base.h"

namespace CorvaneFramework {

// Background music on the manager host's audio source and one-shot effects at a position. Whether each
// may play is a stored setting the scripts own ("ZOLK_BackSound", "ZOLK_SoundEffect", 1 = on).
class SoundManager : public Manager {
 public:
  // The cached clip for path, else the built-in clip of that path (kept once found), else null.
  std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& path);
  bool CanPlayBackSound();
  bool CanPlaySoundEffect();
  // Starts (looped) or stops the background music; the caller decides with canPlay. Music whose clip name
  // occurs in `name` keeps playing when asked to play again.
  void PlayBacksound(const std::string& name, bool canPlay);
  // One play of the clip at a world position, when effects may play.
  void Play(std::shared_ptr<engine::AudioClip> clip, const engine::Vector3& position);

  // The source the music plays on (the manager host's), fetched on first need.
  engine::AudioSource* audio();

 protected:
  void OnStart() override;

 private:
  bool StoredSwitch(const char* name);
  void StopAndClear(engine::AudioSource& source);

  engine::Handle<engine::AudioSource> audio_;
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> sounds;
};

}  // namespace CorvaneFramework
