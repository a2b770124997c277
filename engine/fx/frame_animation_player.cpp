/*
 * Steps through a timeline's frames by accumulated frame time. PlayDefaultSequence shows frame 0,
 * then OnUpdate moves on through Show, which sets the frame and its texture together. When the
 * last frame runs out, that frame stays current and the stop callbacks run.
 */
#include "engine/fx/frame_animation_player.h"

#include "engine/core/engine.h"

namespace engine {

void FrameAnimationPlayer::Init(std::shared_ptr<const FrameAnimationData> data, int timelineId) {
  data_ = std::move(data);
  timeline_ = timelineId;
  playing_ = false;
  frame_ = -1;
}

const std::vector<AnimationFrame>* FrameAnimationPlayer::Frames() const {
  if (!data_) return nullptr;
  auto it = data_->timelines.find(timeline_);
  return it == data_->timelines.end() ? nullptr : &it->second;
}

void FrameAnimationPlayer::Reload() {
  texture_.reset();
  playing_ = false;
  frame_ = -1;
  elapsed_ = 0;
}

void FrameAnimationPlayer::Show(int frame) {
  frame_ = frame;
  const auto* frames = Frames();
  texture_ = lookup_ && frames ? lookup_((*frames)[static_cast<std::size_t>(frame)].texture) : nullptr;
}

void FrameAnimationPlayer::PlayDefaultSequence(bool restart) {
  if (playing_ && !restart) return;
  // A missing or empty timeline ends playback here, so Show and OnUpdate can index frame_ without
  // a range check.
  const auto* frames = Frames();
  elapsed_ = 0;
  if (!frames || frames->empty()) {
    playing_ = false;
    return;
  }
  playing_ = true;
  Show(0);
}

void FrameAnimationPlayer::OnUpdate() {
  if (!playing_) return;
  const auto* frames = Frames();
  if (!frames) {
    playing_ = false;
    return;
  }
  elapsed_ += GetEngine().GetTime().Delta();
  // One long update can pass several frames, and the remainder carries over. With frames of 0.1
  // and 0.25 elapsed, frames 0 and 1 are used up and frame 2 begins with 0.05 already spent.
  while (playing_ && elapsed_ >= (*frames)[static_cast<std::size_t>(frame_)].duration) {
    elapsed_ -= (*frames)[static_cast<std::size_t>(frame_)].duration;
    if (frame_ + 1 >= static_cast<int>(frames->size())) {
      playing_ = false;
      // The callbacks run from a copied list, so one may register another, and the handle ends the
      // loop if one destroys the player.
      Handle<Component> alive(this);
      auto stopped = stopped_;
      for (auto& fn : stopped) {
        if (!alive) break;
        fn();
      }
      return;
    }
    Show(frame_ + 1);
  }
}

}  // namespace engine
