#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace CorvaneFramework {

// The start scene: the boot component, the manager host "GameManager" with the audio source the sound
// manager plays music on, and the UI canvas tagged "UICanvas" with its hidden splash child "Image".
struct StartScene {
  static constexpr const char* Name = "Start";

  static void Build(engine::Scene& scene);
  // Registers the scene with the engine's scene registry under Name.
  static void Register(engine::Engine& engine);
};

}  // namespace CorvaneFramework
