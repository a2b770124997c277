// The slow-motion clip: while it plays, the global time scale follows a curve over the clip's length;
// when it stops or pauses the scale is back at 1. Its time is kept across plays, so a clip played again
// continues along the curve where it left it.
#pragma once

#include <memory>

#include "engine/core/key_curve.h"
#include "engine/timeline/playable.h"

class PlayableTime : public engine::PlayableBehaviour {
 public:
  void OnGraphStart(const engine::FrameInfo& info) override;
  void OnBehaviourPlay(const engine::FrameInfo& info) override;
  void OnBehaviourPause(const engine::FrameInfo& info) override;
  void PrepareFrame(const engine::FrameInfo& info) override;

  engine::KeyCurve mCure;
  float curTime = 0;
  float maxTime = 0;

 private:
  void SetScale(float scale) const;
  engine::Engine* engine_ = nullptr;
  friend class PlayableTimeAsset;
};

class PlayableTimeAsset : public engine::PlayableAsset {
 public:
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(engine::SceneObject& owner) override;

  engine::KeyCurve mCure = engine::KeyCurve::Constant(1);
};

// The clip data the time track's editors hold; nothing reads it at run time.
struct TimeDilationBehaviour : engine::PlayableBehaviour {
  float timeScale = 1;
};
