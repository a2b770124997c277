/*
 * Drives the engine's time scale from a curve. OnBehaviourPlay must come first, as it stores the
 * length that PrepareFrame divides by; graph start and pause set the scale to 1.
 */
#include "effects/timeline/playable_time.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

void PlayableTime::SetScale(float scale) const {
  if (!engine_) return;
  // A curve read at 0/0 gives no number; the game keeps running at its normal speed then.
  if (!std::isfinite(scale)) scale = 1;
  engine_->GetTime().SetScale(scale);
}

void PlayableTime::OnGraphStart(const engine::FrameInfo& /*info*/) { SetScale(1); }

void PlayableTime::OnBehaviourPlay(const engine::FrameInfo& info) { maxTime = static_cast<float>(info.duration); }

void PlayableTime::OnBehaviourPause(const engine::FrameInfo& /*info*/) { SetScale(1); }

void PlayableTime::PrepareFrame(const engine::FrameInfo& info) {
  curTime += info.deltaTime;
  // With 0.5 s gathered in a 2 s clip, the curve is read at 0.25.
  SetScale(mCure.Evaluate(curTime / maxTime));
}

std::unique_ptr<engine::PlayableBehaviour> PlayableTimeAsset::CreateBehaviour(engine::SceneObject& owner) {
  auto behaviour = std::make_unique<PlayableTime>();
  behaviour->mCure = mCure;
  // Until this is set, SetScale returns without touching the time.
  behaviour->engine_ = &owner.GetEngine();
  return behaviour;
}
