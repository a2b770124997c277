#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/physics/contact_handlers.h"
#include "framework/core/base.h"
#include "framework/lua/lua_function_map.h"

namespace CorvaneFramework {

// Forwards the 3D and 2D trigger and collision events of its object to Lua functions stored by event key
// ("OnTriggerEnter", "OnCollisionExit2D", ...). Each is called with the other party of the contact and
// this component's scene object; an event without a function is ignored. At most one per object.
class PhysicsBehaviour : public View, public engine::ContactHandler, public engine::ContactHandler2D {
 public:
  PhysicsBehaviour() = default;
  ~PhysicsBehaviour() override;

  // Stores the non-null funcArr[i] under funcNameArr[i], releasing what was stored under that key.
  // Throws std::invalid_argument (before changing anything) when there are fewer names than functions.
  void SetLuaBehaviourFunc(const std::vector<std::string>& funcNameArr,
                           const std::vector<bridge::LuaFunction>& funcArr);

  bool HasFunc(std::string_view key) const { return FindLuaFunction(luaBehaviourFuncDic, key) != nullptr; }
  std::size_t FuncCount() const { return luaBehaviourFuncDic.size(); }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnCollisionExit2D(const engine::Collision2D& collision) override;

 protected:
  void OnDestroy() override;

 private:
  template <class Other>
  void CallFunc(std::string_view key, const Other& other);

  LuaFunctionMap luaBehaviourFuncDic;
  bool released_ = false;
};

}  // namespace CorvaneFramework
