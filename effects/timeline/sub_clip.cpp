/*
 * Starts up to seven tweens on the bound object from a clip's records, and starts them again after
 * one has completed. The flag isAnim is the gate: ProcessFrame sets it, a completion callback
 * clears it, and the next frame goes through the records anew. Started notes each tween's id, so
 * that KillTweens can end those still listed before the behaviour goes away.
 */
#include "effects/timeline/sub_clip.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

void SubBehaviour::ProcessFrame(const engine::FrameInfo& /*info*/, engine::SceneObject* bound) {
  if (isAnim) return;
  isAnim = true;
  if (!bound) return;
  engine::Tweens& tweens = engine::Tweens::Of(bound->GetEngine());
  engine::Transform& t = bound->GetTransform();
  // Finished tweens stay in the list until the next start; dropping them here keeps it short.
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [&](engine::TweenId id) { return !tweens.IsActive(id); }),
                 running_.end());

  // The record's own snapping counts only where the caller allows it, so a rotation record with
  // snapping set still turns smoothly.
  auto shake = [&](const Shake& c, engine::TransformChannel channel, bool snapping) {
    if (!c.use) return;
    engine::ShakeSettings s{c.duration, c.strength, c.vibrato, c.randomness, snapping && c.snapping, c.fadeOut};
    Started(tweens, tweens.Shake(t, channel, s), c.delay);
  };
  auto punch = [&](const Punch& c, engine::TransformChannel channel, bool snapping) {
    if (!c.use) return;
    engine::PunchSettings s{c.duration, c.punch, c.vibrato, c.elasticity, snapping && c.snapping};
    Started(tweens, tweens.Punch(t, channel, s), c.delay);
  };
  // Only positions snap to whole units; rotations and scales never do.
  shake(*shakePosConfig, engine::TransformChannel::kPosition, true);
  shake(*shakeRotationConfig, engine::TransformChannel::kRotation, false);
  shake(*shakeScaleConfig, engine::TransformChannel::kScale, false);
  punch(*punchPosConfig, engine::TransformChannel::kPosition, true);
  punch(*punchRotationConfig, engine::TransformChannel::kRotation, false);
  punch(*punchScaleConfig, engine::TransformChannel::kScale, false);
  if (const Jump& j = *jumpConfig; j.use) {
    engine::JumpSettings s{j.duration, j.endValue, j.jumpPower, j.numJumps, j.snapping};
    Started(tweens, tweens.Jump(t, s), j.delay);
  }
}

// An id of 0 is taken as no tween: it gets no delay or callback and is not listed.
void SubBehaviour::Started(engine::Tweens& tweens, engine::TweenId id, float delay) {
  if (id == 0) return;
  tweens_ = &tweens;
  // Kept only to be compared in KillTweens, which must not use tweens_ once another engine, or
  // none, is current.
  engine_ = engine::Engine::CurrentOrNull();
  tweens.SetDelay(id, delay);
  // The callback holds a bare pointer to this behaviour, so the tween must be killed before the
  // behaviour is freed.
  tweens.OnComplete(id, [this] { isAnim = false; });
  running_.push_back(id);
}

void SubBehaviour::KillTweens() {
  // Null when nothing was started or the tweens were already killed, which lets the destroy event
  // and the destructor both call this.
  if (!tweens_) return;
  // The engine that owns the tweens may already be gone when a graph outlives it.
  if (engine_ && engine::Engine::CurrentOrNull() == engine_) {
    for (engine::TweenId id : running_) tweens_->Kill(id);
  }
  running_.clear();
  tweens_ = nullptr;
}

std::unique_ptr<engine::PlayableBehaviour> SubClip::CreateBehaviour(engine::SceneObject& /*owner*/) {
  // Passing the clip copies its seven shared pointers and not the records behind them.
  return std::make_unique<SubBehaviour>(*this);
}

std::shared_ptr<SubClip> SubTrack::AddSubClip(double start, double duration, std::string displayName) {
  auto clip = std::make_shared<SubClip>();
  AddClip(start, duration, clip, std::move(displayName));
  return clip;
}
