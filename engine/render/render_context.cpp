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
    sweepAt_ = std::max<std::size_t>(64, kept_.size() * 2);
  }
  kept_.push_back(std::move(object));
}

Texture* RenderContext::ReadSource() const {
  if (active_ && !active_->IsDestroyed()) return active_.get();
  if (screen_ && !screen_->IsDestroyed()) return screen_.get();
  return nullptr;
}

}  // namespace engine
