/*
 * Playback is bookkeeping alone: Play rewinds and raises a flag, and OnUpdate moves the position
 * on until the clip's length wraps or stops it.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves its playback undisturbed.
  if (clip != clip_) Stop();
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  time_ = 0;
  playing_ = clip_ != nullptr;
  if (playing_) ++playCount_;
}

void AudioSource::Stop() {
  playing_ = false;
  time_ = 0;
}

void AudioSource::OnUpdate() {
  if (!playing_ || !clip_) return;
  time_ += GetEngine().GetTime().Delta();
  const float length = clip_->Length();
  // A clip of unknown length (0) has no end to reach, so it plays until stopped.
  if (length <= 0 || time_ < length) return;
  if (loop_) {
    // Keeps the overshoot: 2.3 seconds into a 2 second clip continues at 0.3.
    time_ = std::fmod(time_, length);
  } else {
    Stop();
  }
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position,
                                          float volume) {
  if (!clip || Engine::CurrentOrNull() == nullptr) return nullptr;
  SceneObject* holder = SceneObject::Create("One shot audio");
  holder->GetTransform().SetPosition(position);
  auto* source = holder->AddComponent<AudioSource>();
  source->SetVolume(volume);
  // Read before the clip pointer is moved away.
  const float length = clip->Length();
  source->SetClip(std::move(clip));
  source->Play();
  Object::Destroy(holder, length);
  return source;
}

}  // namespace engine
