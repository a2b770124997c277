// The render state of one engine: its shader library, the temporary target pool, the active render
// target (where read-back reads from) and the screen image (what the main camera's output lands in).
// Kept among the engine's services, so every test's engine starts from a clean state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/camera_render.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Engine;

class RenderContext {
 public:
  static RenderContext& Of(Engine& engine);
  // Of the current engine; throws std::logic_error without one.
  static RenderContext& Current();

  ShaderLibrary& Shaders() { return shaders_; }
  RenderTargetPool& Pool() { return pool_; }

  // Null: none is active (read-back then reads the screen image).
  const std::shared_ptr<RenderTarget>& ActiveTarget() const { return active_; }
  void SetActiveTarget(std::shared_ptr<RenderTarget> target) { active_ = std::move(target); }

  // The image the screen shows; null until something renders the screen.
  const std::shared_ptr<Texture>& ScreenImage() const { return screen_; }
  void SetScreenImage(std::shared_ptr<Texture> image) { screen_ = std::move(image); }
  // What read-back reads: the active target, else the screen image, else null.
  Texture* ReadSource() const;
  // Renders the screen image (installed by the UI, which knows what the screen shows).
  void SetScreenRenderer(std::function<void()> render) { screenRenderer_ = std::move(render); }
  // As ReadSource, but when it would read the screen, the screen is rendered first, once per `frame`, so a
  // read-back at the end of a frame sees that frame.
  Texture* ReadSourceForFrame(std::uint64_t frame);

  // A camera's own target; null (the default) sends its output to the screen image. Entries of
  // destroyed cameras are dropped as new ones are set.
  std::shared_ptr<RenderTarget> CameraTarget(const Object& camera) const;
  void SetCameraTarget(const Object& camera, std::shared_ptr<RenderTarget> target);

  // What draws a camera's view; without one, cameras render their clear colour only.
  const SceneDrawer& GetSceneDrawer() const { return drawer_; }
  void SetSceneDrawer(SceneDrawer drawer) { drawer_ = std::move(drawer); }

  // Textures, materials, sprites and targets that scripts make belong to no scene and no bundle: they
  // live here until destroyed (Engine.Object.Destroy) or until the engine goes, as engine objects do.
  template <class T>
  std::shared_ptr<T> KeepForScripts(std::shared_ptr<T> object) {
    Keep(object);
    return object;
  }
  std::size_t KeptCount() const { return kept_.size(); }

  bool Blit(const Texture* source, Texture& destination, const Material* material = nullptr, int pass = -1) {
    return engine::Blit(shaders_, source, destination, material, pass);
  }

 private:
  ShaderLibrary shaders_;
  RenderTargetPool pool_;
  std::shared_ptr<RenderTarget> active_;
  std::shared_ptr<Texture> screen_;
  std::map<ObjectId, std::shared_ptr<RenderTarget>> cameraTargets_;
  SceneDrawer drawer_;
  std::function<void()> screenRenderer_;
  std::uint64_t screenFrame_ = ~std::uint64_t{0};
  void Keep(std::shared_ptr<Object> object);
  std::vector<std::shared_ptr<Object>> kept_;
  std::size_t sweepAt_ = 64;
};

}  // namespace engine
