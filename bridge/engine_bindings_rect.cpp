// Engine.Rect: a rectangle by its low corner and size, as the helpers that snapshot or cut textures take
// it; Engine.Render.SpriteRenderer's material and tint.
#include <memory>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/layout/layout_rect.h"

namespace bridge::detail {

void RegisterEngineRectBindings(Binder& binder) {
  using engine::Rect;
  binder.Class<Rect>("Engine.Rect")
      .Factory([] { return Rect{}; })
      .Factory([](float x, float y, float width, float height) { return Rect{x, y, width, height}; })
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height);

  using engine::SpriteRenderer;
  // What a script passes is not owned by the store: it takes a share of the real owner's.
  auto owned = [](std::shared_ptr<engine::Material> m) -> std::shared_ptr<engine::Material> {
    if (!m) return nullptr;
    if (auto shared = m->weak_from_this().lock()) return std::static_pointer_cast<engine::Material>(shared);
    return m;
  };
  binder.Class<SpriteRenderer, engine::Renderer, engine::Component>("Engine.Render.SpriteRenderer")
      .Property(
          "material", [](const SpriteRenderer& r) { return r.GetMaterial(); },
          [owned](SpriteRenderer& r, std::shared_ptr<engine::Material> m) { r.SetMaterial(owned(m)); })
      .Property("color", &SpriteRenderer::GetColor, &SpriteRenderer::SetColor);
}

}  // namespace bridge::detail
