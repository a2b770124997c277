/*
 * Turns the engine's contact callbacks into Lua calls through one map from event key to function.
 * The callbacks wrap their argument and pass it with a fixed key to CallFunc, which looks the key
 * up and calls the function found with that argument and the owning scene object.
 * SetLuaBehaviourFunc fills the map until OnDestroy releases it and sets released_.
 */
#include "framework/lua/physics_behaviour.h"

#include <stdexcept>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"

namespace CorvaneFramework {

PhysicsBehaviour::~PhysicsBehaviour() = default;

void PhysicsBehaviour::SetLuaBehaviourFunc(const std::vector<std::string>& funcNameArr,
                                           const std::vector<bridge::LuaFunction>& funcArr) {
  if (released_) return;
  // Surplus names are accepted: three names with two functions use the first two names.
  if (funcNameArr.size() < funcArr.size()) {
    throw std::invalid_argument(
        "SetLuaBehaviourFunc failed for 'PhysicsBehaviour': " + std::to_string(funcArr.size()) +
        " functions but " + std::to_string(funcNameArr.size()) + " names");
  }
  for (std::size_t i = 0; i < funcArr.size(); ++i) {
    // A dead function is skipped, so its key keeps the function it already had. When a name occurs
    // twice, the last live function wins.
    if (!funcArr[i].IsAlive()) continue;
    luaBehaviourFuncDic[funcNameArr[i]] = funcArr[i];
  }
}

template <class Other>
void PhysicsBehaviour::CallFunc(std::string_view key, const Other& other) {
  const bridge::LuaFunction* func = FindLuaFunction(luaBehaviourFuncDic, key);
  if (!func) return;
  func->Call(other, engine::Handle<engine::SceneObject>(&Owner()));
}

void PhysicsBehaviour::OnTriggerEnter(engine::Collider& other) {
  CallFunc("OnTriggerEnter", engine::Handle<engine::Component>(&other));
}
void PhysicsBehaviour::OnTriggerExit(engine::Collider& other) {
  CallFunc("OnTriggerExit", engine::Handle<engine::Component>(&other));
}
void PhysicsBehaviour::OnCollisionEnter(const engine::Collision& collision) {
  // Collisions go over as a value argument, where the trigger events pass a handle to the collider
  // as a component.
  CallFunc("OnCollisionEnter", bridge::LuaArg::Value(collision));
}
void PhysicsBehaviour::OnCollisionExit(const engine::Collision& collision) {
  CallFunc("OnCollisionExit", bridge::LuaArg::Value(collision));
}
void PhysicsBehaviour::OnTriggerEnter2D(engine::Collider2D& other) {
  CallFunc("OnTriggerEnter2D", engine::Handle<engine::Component>(&other));
}
void PhysicsBehaviour::OnTriggerExit2D(engine::Collider2D& other) {
  CallFunc("OnTriggerExit2D", engine::Handle<engine::Component>(&other));
}
void PhysicsBehaviour::OnCollisionEnter2D(const engine::Collision2D& collision) {
  CallFunc("OnCollisionEnter2D", bridge::LuaArg::Value(collision));
}
void PhysicsBehaviour::OnCollisionExit2D(const engine::Collision2D& collision) {
  CallFunc("OnCollisionExit2D", bridge::LuaArg::Value(collision));
}

void PhysicsBehaviour::OnDestroy() {
  ReleaseLuaFunctions(luaBehaviourFuncDic);
  // From here on SetLuaBehaviourFunc returns at once, so no function can be stored after the
  // release.
  released_ = true;
}

}  // namespace CorvaneFramework
