#pragma once

#include "engine/core/component.h"

namespace CorvaneFramework {

// The boot component of the start scene: shows the splash at 0.05 s and starts the game at 0.3 s after
// its creation.
class Main : public engine::Component {
 public:
  static constexpr float kSplashDelay = 0.05f;
  static constexpr float kStartDelay = 0.3f;

  // Activates the child "Image" of the scene object tagged "UICanvas"; any miss is silent.
  void DisplaySplash();
  // Reports the resolution on the console and runs the start-up.
  void StartGame();

 protected:
  void OnCreate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<Main>(); }
};

}  // namespace CorvaneFramework
