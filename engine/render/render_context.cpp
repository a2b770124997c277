/*
 * Ties render state to an engine through its service store, creating it on first request, and
 * picks the texture that read-back reads. Script-made objects and per-camera targets are held here
 * too, and those whose objects were destroyed are dropped as new ones come in.
 */
#include "engine/render/render_context.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

RenderContext& RenderContext::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<RenderContext>([] { return std::make_unique<RenderContext>(); });
}

RenderContext& RenderContext::Current() {
  return Of(Engine::Current());
}

void RenderContext::Keep(std::shared_ptr<Object> object) {
  if (!object) return;
  // Destroyed objects leave the list in sweeps spaced so that keeping stays amortised constant time.
  if (kept_.size() >= sweepAt_) {
    std::erase_if(kept_, [](const std::shared_ptr<Object>& o) { return o->IsDestroyed(); });
    // With 100 survivors the next sweep waits for 200 entries; with 10 it waits for 64.
    sweepAt_ = std::max<std::size_t>(64, kept_.size() * 2);
  }
  kept_.push_back(std::move(object));
}

std::shared_ptr<RenderTarget> RenderContext::CameraTarget(const Object& camera) const {
  auto it = cameraTargets_.find(camera.Id());
  return it == cameraTargets_.end() ? nullptr : it->second;
}

void RenderContext::SetCameraTarget(const Object& camera, std::shared_ptr<RenderTarget> target) {
  std::erase_if(cameraTargets_, [](const auto& entry) { return Object::FindById(entry.first) == nullptr; });
  if (target) {
    cameraTargets_[camera.Id()] = std::move(target);
  } else {
    cameraTargets_.erase(camera.Id());
  }
}

Texture* RenderContext::ReadSource() const {
  if (active_ && !active_->IsDestroyed()) return active_.get();
  if (screen_ && !screen_->IsDestroyed()) return screen_.get();
  return nullptr;
}

Texture* RenderContext::ReadSourceForFrame(std::uint64_t frame) {
  if (active_ && !active_->IsDestroyed()) return active_.get();
  if (screenRenderer_ && frame != screenFrame_) {
    // Recorded before the call, so a renderer that itself reads back in this frame gets the
    // current image instead of recursing.
    screenFrame_ = frame;
    screenRenderer_();
  }
  // Looked up afresh because rendering may have replaced the screen image.
  return ReadSource();
}

}  // namespace engine
