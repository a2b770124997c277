// The UI fixture: a 720x1280 screen and an overlay canvas whose reference size is the screen's, so one
// layout unit is one pixel and world coordinates are screen pixels. Frames step by 0.25 s, exact in binary,
// so positions compare exactly.
#pragma once

#include <string>

#include "engine/input/input.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/layout/layout_system.h"
#include "engine/ui/pointer_router.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {

class UiTest : public EngineTest {
 protected:
  static constexpr float kDt = 0.25f;

  UiTest() {
    engine_->GetScreen().SetResolution(720, 1280, true);
    canvasObject = SceneObject::Create("Canvas");
    auto* fit = canvasObject->AddComponent<ScreenFit>();
    fit->SetMode(ScreenFit::Mode::kScaleWithScreen);
    fit->SetReferenceSize({720, 1280});
    canvas = canvasObject->AddComponent<Canvas>();
    PointerRouter::Of(*engine_);
  }

  // A rectangle under `parent` (the canvas when null), anchored and sized as given.
  LayoutRect* MakeRect(const std::string& name, LayoutRect* parent, Vector2 anchorLow, Vector2 anchorHigh,
                       Vector2 pivot, Vector2 sizeBeyond, Vector2 anchored = {}) {
    SceneObject* o = SceneObject::Create(name, &(parent ? parent : &canvas->Rect())->GetTransform());
    auto* r = o->AddComponent<LayoutRect>();
    r->SetAnchors(anchorLow, anchorHigh);
    r->SetPivot(pivot);
    r->SetSizeBeyondAnchors(sizeBeyond);
    r->SetAnchoredPosition(anchored);
    return r;
  }
  // A point-anchored rectangle with its centre at screen point `center`.
  LayoutRect* MakeBox(const std::string& name, LayoutRect* parent, Vector2 center, Vector2 size) {
    LayoutRect* r = MakeRect(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, size);
    r->GetTransform().SetPosition({center.x, center.y, 0});
    return r;
  }

  Input& In() { return Input::Of(*engine_); }
  void Frame(int n = 1) { Step(n, kDt); }

  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace engine::testing
