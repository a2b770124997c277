/*
 * Keeps Lua functions by event key and calls the matching one when a drag event arrives. The three
 * event methods funnel into CallFunc, which looks up the key and passes the event data on through
 * CallWithEventData. After OnDestroy the two storing methods return without effect.
 */
#include "framework/lua/lua_drag_handler.h"

#include <stdexcept>

namespace CorvaneFramework {

LuaDragHandler::~LuaDragHandler() = default;

void LuaDragHandler::AddDragHandlerDelegate(const std::vector<std::string>& funcNameArr,
                                            const std::vector<bridge::LuaFunction>& funcArr) {
  if (released_) return;
  if (funcNameArr.size() < funcArr.size()) {
    throw std::invalid_argument("AddDragHandlerDelegate failed for '" + displayName +
                                "': " + std::to_string(funcArr.size()) + " functions but " +
                                std::to_string(funcNameArr.size()) + " names");
  }
  for (std::size_t i = 0; i < funcArr.size(); ++i) {
    // A dead entry leaves its key as it was: given "OnDrag" with a dead function and "OnEndDrag"
    // with a live one, just "OnEndDrag" changes.
    if (!funcArr[i].IsAlive()) continue;
    luaBehaviourFuncDic[funcNameArr[i]] = funcArr[i];
  }
}

void LuaDragHandler::SetLuaDragHandlerFunc(const bridge::LuaFunction& func, const std::string& name) {
  if (released_) return;
  ReleaseLuaFunction(luaDragHandlerFunc);
  luaDragHandlerFunc = func;
  displayName = name;
}

void LuaDragHandler::ClearDragHandlerDelegate(const std::string& dragHandlerName) {
  // The native callback goes first and on its own, since the early return below applies when no
  // Lua function has this name.
  dragDelegateDict.erase(dragHandlerName);
  auto it = luaBehaviourFuncDic.find(std::string_view(dragHandlerName));
  if (it == luaBehaviourFuncDic.end()) return;
  ReleaseLuaFunction(it->second);
  luaBehaviourFuncDic.erase(it);
}

void LuaDragHandler::CallFunc(std::string_view key, engine::PointerEventData& data) {
  const bridge::LuaFunction* func = FindLuaFunction(luaBehaviourFuncDic, key);
  if (!func) return;
  // A copy: a handler that clears its own key must not pull the function out from under its call.
  const bridge::LuaFunction keep = *func;
  CallWithEventData(keep, nullptr, data);
}

void LuaDragHandler::OnBeginDrag(engine::PointerEventData& data) {
  CallFunc("OnBeginDrag", data);
}
void LuaDragHandler::OnDrag(engine::PointerEventData& data) {
  CallFunc("OnDrag", data);
}
void LuaDragHandler::OnEndDrag(engine::PointerEventData& data) {
  CallFunc("OnEndDrag", data);
}

void LuaDragHandler::OnDestroy() {
  ReleaseLuaFunctions(luaBehaviourFuncDic);
  dragDelegateDict.clear();
  ReleaseLuaFunction(luaDragHandlerFunc);
  // From here on the storing methods do nothing, so a destroyed handler does not pick up functions
  // again after releasing them.
  released_ = true;
}

}  // namespace CorvaneFramework
