/*
 * Advances two playback clocks by the scaled frame time; both settle their state before raising an
 * event, so a handler sees the new state and may call Play again.
 */
#include "engine/fx/media_players.h"

#include "engine/core/engine.h"

namespace engine {

void VideoPlayer::OnUpdate() {
  if (!playing_) return;
  time_ += GetEngine().GetTime().Delta();
  if (time_ < length_) return;
  if (looping_) {
    // Drops all whole loops at once: length 2 and time 5 leave 1. The signal is still raised once
    // for that update.
    time_ = length_ > 0 ? time_ - length_ * static_cast<long long>(time_ / length_) : 0;
  } else {
    time_ = length_;
    playing_ = false;
  }
  loopPointReached.Raise();
}

void MediaPlayer::Play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  Raise(EventType::kReadyToPlay);
  Raise(EventType::kStarted);
}

void MediaPlayer::Stop() {
  if (!playing_) return;
  playing_ = false;
  Raise(EventType::kClosing);
}

void MediaPlayer::OnUpdate() {
  if (!playing_) return;
  time_ += GetEngine().GetTime().Delta();
  if (time_ < length_) return;
  playing_ = false;
  Raise(EventType::kFinishedPlaying);
}

}  // namespace engine
