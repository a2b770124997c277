/*
 * A release over the overlay becomes a local point for the script and is remembered; later press
 * calls hit-test the remembered screen position again and send a submit event to what lies there.
 * PressEvent and PressEventByName therefore need an earlier OnPointerUp that got as far as storing
 * its data, while SubmitButtonEvent needs none. The submit they send carries the data of the last
 * submit this overlay received, or default data when there was none.
 */
#include "framework/ui/ui_permeate.h"

#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_router.h"
#include "framework/ui/lua_calls.h"
#include "framework/ui/ui_elements.h"

namespace CorvaneFramework {

using engine::PointerEventData;
using engine::SceneObject;

void UIPermeate::OnPointerUp(PointerEventData& data) {
  // The canvas is looked up again on every release, before the callback is checked, so the member
  // is refreshed even when no script listens.
  const std::vector<SceneObject*> tagged = SceneObject::FindAllWithTagIn(GetEngine(), "UICanvas");
  SceneObject* uiCanvas = tagged.empty() ? nullptr : tagged.front();
  canvas = uiCanvas ? uiCanvas->GetComponent<engine::Canvas>() : nullptr;
  if (!clickCallBackAction.IsAlive()) return;
  auto* rect = GetComponent<engine::LayoutRect>();
  if (!rect) return;
  // Without a "UICanvas" (or in overlay mode) the conversion is made without a camera.
  const engine::Camera* camera = canvas ? canvas->ViewCamera() : nullptr;
  const std::optional<engine::Vector2> local = rect->ScreenToLocal(data.position, camera);
  if (!local) return;
  // Stored before the script is called, so the callback can itself call PressEvent for this very
  // tap.
  curData = data;
  // The call goes through a local copy because the script may replace the member while it runs.
  const bridge::LuaFunction keep = clickCallBackAction;
  keep.Call(*local);
}

void UIPermeate::OnSubmit(PointerEventData& data) { bData = data; }

void UIPermeate::OnDestroy() { ui::Release(clickCallBackAction); }

void UIPermeate::Submit(SceneObject& obj, PointerEventData& data) {
  for (engine::SubmitHandler* handler : obj.GetComponents<engine::SubmitHandler>()) {
    auto* component = dynamic_cast<engine::Component*>(handler);
    if (component && component->IsActiveAndEnabled()) handler->OnSubmit(data);
  }
}

SceneObject* UIPermeate::FindTarget(const std::string* name) const {
  if (!curData) throw std::logic_error("PressEvent failed for 'UIPermeate': no tap on the overlay yet");
  for (SceneObject* hit : engine::PointerRouter::HitTestAll(GetEngine(), curData->position)) {
    // The overlay is a submit receiver too, so it must not count as its own target.
    if (hit == &Owner()) continue;
    const bool button = HasButton(*hit);
    if (!name) {
      if (button) return hit;
      continue;
    }
    // A hit with the right name but neither control is passed over, and the search goes on to the
    // next hit.
    if (hit->Name() == *name && (button || HasToggle(*hit))) return hit;
  }
  return nullptr;
}

void UIPermeate::PressEvent() {
  SceneObject* target = FindTarget(nullptr);
  if (!target) return;
  PointerEventData data = bData.value_or(PointerEventData{});
  Submit(*target, data);
}

bool UIPermeate::PressEventByName(const std::string& name) {
  SceneObject* target = FindTarget(&name);
  if (!target) return false;
  PointerEventData data = bData.value_or(PointerEventData{});
  Submit(*target, data);
  return true;
}

void UIPermeate::SubmitButtonEvent(SceneObject* obj) {
  if (!obj || !HasButton(*obj)) return;
  PointerEventData none;
  Submit(*obj, none);
}

}  // namespace CorvaneFramework
