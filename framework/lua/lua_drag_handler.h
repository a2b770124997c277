#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/ui/pointer_handlers.h"
#include "framework/core/base.h"
#include "framework/lua/lua_function_map.h"

namespace CorvaneFramework {

// Forwards the UI system's drag events of its object to Lua: "OnBeginDrag", "OnDrag" and "OnEndDrag"
// each call the function stored under the same key with the pointer event data. Several can live on one
// object, told apart by displayName.
class LuaDragHandler : public engine::Component,
                       public engine::BeginDragHandler,
                       public engine::DragHandler,
                       public engine::EndDragHandler {
 public:
  using DragDelegate = std::function<void(engine::PointerEventData&)>;

  LuaDragHandler() = default;
  ~LuaDragHandler() override;

  // Stores the non-null funcArr[i] under funcNameArr[i], releasing what was stored under that key.
  // Throws std::invalid_argument (before changing anything) when there are fewer names than functions.
  void AddDragHandlerDelegate(const std::vector<std::string>& funcNameArr,
                              const std::vector<bridge::LuaFunction>& funcArr);
  // Releases the previous single function, then keeps `func` (never called here) and the name.
  void SetLuaDragHandlerFunc(const bridge::LuaFunction& func, const std::string& displayName);
  // Forgets the native callback of that name and releases the Lua function stored under the same key,
  // so clearing a drag handler by name stops its calls whichever way it was added.
  void ClearDragHandlerDelegate(const std::string& dragHandlerName);

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

  const std::string& DisplayName() const { return displayName; }
  bool HasFunc(std::string_view key) const { return FindLuaFunction(luaBehaviourFuncDic, key) != nullptr; }
  std::size_t FuncCount() const { return luaBehaviourFuncDic.size(); }
  const bridge::LuaFunction& LuaDragHandlerFunc() const { return luaDragHandlerFunc; }

  std::string displayName = "Undefine";
  // Native callbacks by name; nothing in the framework fills it.
  std::map<std::string, DragDelegate, std::less<>> dragDelegateDict;

 protected:
  void OnDestroy() override;

 private:
  void CallFunc(std::string_view key, engine::PointerEventData& data);

  LuaFunctionMap luaBehaviourFuncDic;
  bridge::LuaFunction luaDragHandlerFunc;
  bool released_ = false;
};

}  // namespace CorvaneFramework
