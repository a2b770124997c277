#include "engine/render/render_context.h"

#include "engine/core/engine.h"

namespace engine {

RenderContext& RenderContext::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<RenderContext>([] { return std::make_unique<RenderContext>(); });
}

RenderContext& RenderContext::Current() {
  return Of(Engine::Current());
}

Texture* RenderContext::ReadSource() const {
  if (active_ && !active_->IsDestroyed()) return active_.get();
  if (screen_ && !screen_->IsDestroyed()) return screen_.get();
  return nullptr;
}

}  // namespace engine
