#pragma once

#include <string>

#include "bridge/lua_function.h"
#include "engine/ui/pointer_handlers.h"
#include "framework/core/base.h"

namespace CorvaneFramework {

// Forwards the UI system's five pointer events of its object to one Lua function, called with the
// event's name ("OnPointerClick", "OnPointerDown", "OnPointerEnter", "OnPointerExit", "OnPointerUp") and
// the pointer event data. Several can live on one object, told apart by displayName.
class LuaPointerHandler : public engine::Component,
                          public engine::PointerClickHandler,
                          public engine::PointerDownHandler,
                          public engine::PointerUpHandler,
                          public engine::PointerEnterHandler,
                          public engine::PointerExitHandler {
 public:
  LuaPointerHandler() = default;
  ~LuaPointerHandler() override;

  // Keeps both. The previous function is not released here: it may still be held by whoever set it.
  void SetLuaPointerHandlerFunc(const bridge::LuaFunction& func, const std::string& displayName);

  void OnPointerClick(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  const std::string& DisplayName() const { return displayName; }
  const bridge::LuaFunction& LuaPointerHandlerFunc() const { return luaPointerHandlerFunc; }

  std::string displayName = "Undefine";

 protected:
  void OnDestroy() override;

 private:
  void CallFunc(const char* eventName, engine::PointerEventData& data);

  bridge::LuaFunction luaPointerHandlerFunc;
};

}  // namespace CorvaneFramework
