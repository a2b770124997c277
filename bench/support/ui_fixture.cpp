/*
 * Fills in a fresh engine configuration and builds child objects whose rectangles hang from a
 * single anchor point.
 */
#include "bench/support/ui_fixture.h"

#include "engine/core/scene_object.h"

namespace corvane_bench {

engine::EngineConfig PortraitConfig() {
  engine::EngineConfig c;
  c.paths = {};
  c.persistentSettings = false;
  c.screenWidth = kPortraitWidth;
  c.screenHeight = kPortraitHeight;
  return c;
}

engine::LayoutRect* Child(engine::LayoutRect& parent, const std::string& name, engine::Vector2 size,
                          engine::Vector2 anchor, engine::Vector2 pivot) {
  engine::SceneObject* o = engine::SceneObject::Create(name, &parent.GetTransform());
  auto* r = o->AddComponent<engine::LayoutRect>();
  // Both anchors are the same point and span nothing, so the size beyond them is the whole size.
  r->SetAnchors(anchor, anchor);
  r->SetPivot(pivot);
  r->SetSizeBeyondAnchors(size);
  return r;
}

}  // namespace corvane_bench
