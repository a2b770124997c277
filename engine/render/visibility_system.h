// Decides, at the end of every frame (after rendering and the end-of-frame routines), which renderers
// the cameras see, and raises the changes (see renderer.h and visibility_handler.h). A renderer that is
// switched off becomes invisible at the next decision; its object's receivers hear it only when they
// still run. An exception escaping a receiver is reported on the console and the pass goes on.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/loop.h"

namespace engine {

class Engine;
class Camera;
class Renderer;

class VisibilitySystem {
 public:
  explicit VisibilitySystem(Engine& engine);
  ~VisibilitySystem();
  VisibilitySystem(const VisibilitySystem&) = delete;
  VisibilitySystem& operator=(const VisibilitySystem&) = delete;

  // The system of `engine`, created (with its end-of-frame hook) on first use.
  static VisibilitySystem& Of(Engine& engine);

  void Add(Renderer& renderer);
  void Add(Camera& camera);
  // One decision; the end-of-frame hook calls it.
  void Update();

 private:
  bool Seen(const Renderer& renderer);

  Engine& engine_;
  HookId hook_ = 0;
  std::vector<Handle<Renderer>> renderers_;
  std::vector<Handle<Camera>> cameras_;
};

}  // namespace engine
