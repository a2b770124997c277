#include "framework/lua/lua_pointer_handler.h"

#include "framework/lua/lua_function_map.h"

namespace CorvaneFramework {

LuaPointerHandler::~LuaPointerHandler() = default;

void LuaPointerHandler::SetLuaPointerHandlerFunc(const bridge::LuaFunction& func, const std::string& name) {
  // Our reference is a registry slot of its own, so replacing it cannot release anyone else's.
  luaPointerHandlerFunc = func;
  displayName = name;
}

void LuaPointerHandler::CallFunc(const char* eventName, engine::PointerEventData& data) {
  if (!luaPointerHandlerFunc.IsAlive()) return;
  // A copy: a handler that sets a new function during its own call keeps running on the old one.
  const bridge::LuaFunction keep = luaPointerHandlerFunc;
  CallWithEventData(keep, eventName, data);
}

void LuaPointerHandler::OnPointerClick(engine::PointerEventData& data) {
  CallFunc("OnPointerClick", data);
}
void LuaPointerHandler::OnPointerDown(engine::PointerEventData& data) {
  CallFunc("OnPointerDown", data);
}
void LuaPointerHandler::OnPointerEnter(engine::PointerEventData& data) {
  CallFunc("OnPointerEnter", data);
}
void LuaPointerHandler::OnPointerExit(engine::PointerEventData& data) {
  CallFunc("OnPointerExit", data);
}
void LuaPointerHandler::OnPointerUp(engine::PointerEventData& data) {
  CallFunc("OnPointerUp", data);
}

void LuaPointerHandler::OnDestroy() {
  ReleaseLuaFunction(luaPointerHandlerFunc);
}

}  // namespace CorvaneFramework
