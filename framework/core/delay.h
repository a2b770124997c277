#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_system.h"

namespace CorvaneFramework {

// Holds back the particle effects and animations of its scene object for `delayTime` seconds each time
// the object is shown: every particle system of the object and its descendants is stopped and every
// animator frozen (speed 0), then after the delay the systems play again and the animators run at speed 1.
// Each activation schedules its own resume, so two activations in a row resume twice.
class Delay : public engine::Component {
 public:
  Delay() = default;
  // Clones carry the delay; they look their effects up again at their own creation.
  Delay(const Delay& other);

  float delayTime = 1;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void Resume();

  // Looked up once, at creation. Handles: any of them may be destroyed while the object lives on.
  engine::Handle<engine::ParticleSystem> ps;
  engine::Handle<engine::Animator> animator;
  std::vector<engine::Handle<engine::ParticleSystem>> childrenPSArray;
  std::vector<engine::Handle<engine::Animator>> childrenAnimatorArray;
};

}  // namespace CorvaneFramework
