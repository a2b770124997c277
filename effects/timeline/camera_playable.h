// The camera-cut clip: when it starts playing, the main camera's SwitchCamera holds the current image
// and fades it out over the next one.
#pragma once

#include <memory>

#include "engine/timeline/playable.h"

namespace engine {
class Engine;
}

class CameraPlayable : public engine::PlayableBehaviour {
 public:
  explicit CameraPlayable(engine::Engine& engine) : engine_(&engine) {}
  void OnGraphStart(const engine::FrameInfo& info) override;
  void OnBehaviourPlay(const engine::FrameInfo& info) override;
  void OnBehaviourPause(const engine::FrameInfo& info) override;

 private:
  engine::Engine* engine_;
};

class CameraPlayableAsset : public engine::PlayableAsset {
 public:
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(engine::SceneObject& owner) override;
};
