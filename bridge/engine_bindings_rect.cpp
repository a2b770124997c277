// Engine.Rect: a rectangle by its low corner and size, as the helpers that snapshot or cut textures take it.
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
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
}

}  // namespace bridge::detail
