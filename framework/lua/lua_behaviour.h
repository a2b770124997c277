#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/handle.h"
#include "engine/physics/contact_handlers.h"
#include "engine/render/visibility_handler.h"
#include "framework/core/base.h"
#include "framework/core/update_manager.h"
#include "framework/lua/lua_function_map.h"

namespace CorvaneFramework {

// Gives a scene object behaviour written in Lua: life-cycle events, per-frame calls through the update
// dispatcher, visibility changes and simple contacts are forwarded to the functions stored by event key.
// Several can live on one object, told apart by displayName.
//
// The component owns every stored function: a replaced one is released at once, the rest when the
// component is destroyed. Script errors are not caught here; they reach whoever raised the event.
class LuaBehaviour : public View,
                     public IManagedUpdate,
                     public engine::ContactHandler,
                     public engine::VisibilityHandler {
 public:
  static constexpr const char* kUndefined = "Undefine";

  LuaBehaviour();
  ~LuaBehaviour() override;

  // Stores funcArr[i] under funcNameArr[i], releasing whatever was stored under that key, then takes the
  // display name. Throws std::invalid_argument (before changing anything) when there are fewer names than
  // functions.
  void SetLuaBehaviourFunc(const std::vector<std::string>& funcNameArr,
                           const std::vector<bridge::LuaFunction>& funcArr, const std::string& displayName);
  // Called by the attach operation once the functions are set: "OnAwake", then the per-frame keys join
  // the update dispatcher.
  void OnAwake();

  void ManagerUpdate() override;
  void ManagerFixedUpdate() override;
  void ManagerLateUpdate() override;
  // Each hook is exactly a call of its stored function, so the dispatcher may call it from Lua itself.
  const bridge::LuaFunction* LuaHook(UpdateHook hook) const override;

  const std::string& DisplayName() const { return displayName; }
  bool HasFunc(std::string_view key) const;
  // The stored function, or null; for checks by the framework and tests.
  const bridge::LuaFunction* GetFunc(std::string_view key) const;
  std::size_t FuncCount() const { return luaBehaviourFuncDic.size(); }
  // True once destruction has released everything.
  bool IsReleased() const { return released_; }

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnBecameVisible() override;
  void OnBecameInvisible() override;

  std::string displayName = kUndefined;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnDestroy() override;
  // A copy keeps the display name only: functions belong to the script that attached the original.
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  UpdateManager* Dispatcher();
  void Register();
  void Unregister();
  template <class... Args>
  void CallFunc(std::string_view key, const Args&... args);
  void CacheFrameFuncs();

  engine::Handle<UpdateManager> updateMgr;
  LuaFunctionMap luaBehaviourFuncDic;
  // The per-frame functions, looked up once per change instead of once per frame. Map nodes do not move
  // on rehash, so these stay valid until the map is cleared.
  const bridge::LuaFunction* update_ = nullptr;
  const bridge::LuaFunction* fixedUpdate_ = nullptr;
  const bridge::LuaFunction* lateUpdate_ = nullptr;
  bool released_ = false;
};

template <class... Args>
void LuaBehaviour::CallFunc(std::string_view key, const Args&... args) {
  if (const bridge::LuaFunction* func = GetFunc(key)) func->Call(args...);
}

}  // namespace CorvaneFramework
