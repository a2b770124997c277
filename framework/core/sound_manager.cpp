/*
 * Plays looping background music on one audio source and one-shot effects at world positions.
 * Clips found by path are cached and reused. Effects check their stored switch on each play, while
 * the music obeys the flag its caller passes in.
 */
#include "framework/core/sound_manager.h"

#include "engine/core/engine.h"
#include "framework/core/app_const.h"
#include "framework/core/memory_release.h"

namespace CorvaneFramework {

void SoundManager::OnStart() {
  audio();
}

engine::AudioSource* SoundManager::audio() {
  // Fetched again when missing, so music asked for before the manager's first frame still plays.
  if (engine::AudioSource* source = audio_.Get()) return source;
  audio_ = engine::Handle<engine::AudioSource>(GetComponent<engine::AudioSource>());
  return audio_.Get();
}

std::shared_ptr<engine::AudioClip> SoundManager::LoadAudioClip(const std::string& path) {
  if (auto it = sounds.find(path); it != sounds.end()) return it->second;
  std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::LoadBuiltin(path);
  // A missing clip is not remembered: it may be there next time.
  if (clip) sounds.emplace(path, clip);
  return clip;
}

// Only the value 1 counts as on; 1 is also passed as the fallback for a setting not stored yet.
bool SoundManager::StoredSwitch(const char* name) {
  return GetEngine().GetSettings().GetInt(std::string(AppConst::AppPrefix) + name, 1) == 1;
}

bool SoundManager::CanPlayBackSound() {
  return StoredSwitch("BackSound");
}

bool SoundManager::CanPlaySoundEffect() {
  return StoredSwitch("SoundEffect");
}

// The clip is taken off the source before memory is cleared, so the source no longer holds it when
// the release steps run. Clips in the cache stay referenced there.
void SoundManager::StopAndClear(engine::AudioSource& source) {
  source.Stop();
  source.SetClip(nullptr);
  MemoryRelease::ClearMemory();
}

void SoundManager::PlayBacksound(const std::string& name, bool canPlay) {
  engine::AudioSource* source = audio();
  if (source == nullptr) return;
  const std::shared_ptr<engine::AudioClip>& current = source->Clip();
  // A current clip named "theme" matches a request for "music/theme", so the music goes on from
  // where it is instead of restarting.
  if (current && name.find(current->Name()) != std::string::npos) {
    if (!canPlay) StopAndClear(*source);
    return;
  }
  if (!canPlay) {
    StopAndClear(*source);
    return;
  }
  source->SetLoop(true);
  source->SetClip(LoadAudioClip(name));
  source->Play();
}

void SoundManager::Play(std::shared_ptr<engine::AudioClip> clip, const engine::Vector3& position) {
  if (!CanPlaySoundEffect()) return;
  engine::AudioSource::PlayClipAtPoint(std::move(clip), position);
}

}  // namespace CorvaneFramework
