// A tap-through overlay (a tutorial mask, say): it reports where it was tapped, in its own coordinates,
// and can then press the button under it by sending that button a submit event.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/gesture_handlers.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/pointer_handlers.h"

namespace CorvaneFramework {

class UIPermeate : public engine::Component,
                   public engine::PointerUpHandler,
                   public engine::PointerDownHandler,
                   public engine::SubmitHandler {
 public:
  void SetClickCallBack(const bridge::LuaFunction& func) { clickCallBackAction = func; }

  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData&) override {}
  void OnSubmit(engine::PointerEventData& data) override;
  void OnDestroy() override;

  // Submits the first button under the last tap that is not on this overlay. Throws std::logic_error
  // before any tap.
  void PressEvent();
  // The same for the first object called `name` that carries a button or a toggle; true when one was
  // submitted.
  bool PressEventByName(const std::string& name);
  // Submits `obj` when it carries a button.
  static void SubmitButtonEvent(engine::SceneObject* obj);

  bool valid = true;
  bridge::LuaFunction clickCallBackAction;
  engine::Handle<engine::Canvas> canvas;
  std::optional<engine::PointerEventData> curData;
  std::optional<engine::PointerEventData> bData;

 private:
  engine::SceneObject* FindTarget(const std::string* name) const;
  // Delivers a submit to every live submit receiver of `obj`.
  static void Submit(engine::SceneObject& obj, engine::PointerEventData& data);
};

}  // namespace CorvaneFramework
