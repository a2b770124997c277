/*
 * Triggers the camera cut from a timeline: when the behaviour starts to play, it finds the object
 * tagged MainCamera and calls its SwitchCamera. Graph start and pause are only logged.
 */
#include "effects/timeline/camera_playable.h"

#include "effects/image/switch_camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

void CameraPlayable::OnGraphStart(const engine::FrameInfo& /*info*/) {
  engine_->GetConsole().Log("进入OnGraphStart");
}

void CameraPlayable::OnBehaviourPlay(const engine::FrameInfo& /*info*/) {
  engine_->GetConsole().Log("进入OnBehaviourPlay");
  if (engine::SceneObject* camera = engine::SceneObject::FindWithTag("MainCamera")) {
    // The camera is looked up on each play instead of being kept; without the component no cut
    // happens.
    if (auto* cut = camera->GetComponent<SwitchCamera>()) cut->onSwtichCamera();
  }
}

void CameraPlayable::OnBehaviourPause(const engine::FrameInfo& /*info*/) {
  engine_->GetConsole().Log("进入OnBehaviourPause");
}

std::unique_ptr<engine::PlayableBehaviour> CameraPlayableAsset::CreateBehaviour(engine::SceneObject& owner) {
  return std::make_unique<CameraPlayable>(owner.GetEngine());
}
