/*
 * Attaches Lua-driven components to scene objects and finds them again, by display name where they
 * have one. The add operations check their arguments first, then attach a component and hand it
 * the functions. A null object or too few names throws, whereas an empty function list or a
 * refused duplicate logs a warning and returns null. Components already destroyed or awaiting
 * destruction count as absent, because the searches filter them with Live.
 */
#include "framework/lua/lua_helper.h"

#include <stdexcept>

#include "engine/core/object.h"
#include "framework/log/log.h"
#include "framework/lua/lua_behaviour.h"
#include "framework/lua/lua_drag_handler.h"
#include "framework/lua/lua_pointer_handler.h"
#include "framework/lua/physics_behaviour.h"

namespace CorvaneFramework {

namespace {

// Must equal the initial displayName of the components, since AttachUnnamed recognises an unnamed
// one by this text.
constexpr const char* kUndefined = "Undefine";

engine::SceneObject& Require(engine::SceneObject* go, const char* operation) {
  if (go == nullptr)
    throw std::invalid_argument(std::string(operation) + " failed: the scene object is null");
  return *go;
}

// Destruction can be pending while the component is still listed on its object, so both states are
// tested. The pointer must not be null.
bool Live(const engine::Object* c) {
  return !c->IsDestroyPending() && !c->IsDestroyed();
}

// The first live component of type T whose display name is `name`.
template <class T>
T* FindNamed(const engine::SceneObject& go, const std::string& name) {
  for (T* c : go.GetComponents<T>()) {
    if (Live(c) && c->displayName == name) return c;
  }
  return nullptr;
}

// Ignores display names, so a component of type T blocks or matches whatever it is called.
template <class T>
T* FindAny(const engine::SceneObject& go) {
  for (T* c : go.GetComponents<T>()) {
    if (Live(c)) return c;
  }
  return nullptr;
}

// Three outcomes differ: a null object throws, a missing name warns and returns null, and a name
// that no live component carries returns null silently.
template <class T>
T* GetNamed(engine::SceneObject* go, const std::optional<std::string>& scriptName, const char* operation) {
  engine::SceneObject& owner = Require(go, operation);
  if (!scriptName) {
    Log::warn(std::string("[") + operation + "] scriptName is null");
    return nullptr;
  }
  return FindNamed<T>(owner, *scriptName);
}

// Attaches a T and hands back the first one still unnamed: usually the new one, but one attached
// earlier without a name (a clone, a script's own AddComponent) is taken first.
template <class T>
T* AttachUnnamed(engine::SceneObject& go) {
  // Adding comes before the search, so there is a component to return even when no unnamed one is
  // found.
  T* added = go.AddComponent<T>();
  if (T* unnamed = FindNamed<T>(go, kUndefined)) return unnamed;
  return added;
}

// Surplus names are allowed: three names for two functions pass and the third is ignored, while
// two names for three functions throw. Callers run this before attaching, so a mismatch leaves no
// half-configured component behind.
void CheckNames(const std::vector<std::string>& names, const std::vector<bridge::LuaFunction>& funcs,
                const char* operation) {
  if (names.size() < funcs.size()) {
    throw std::invalid_argument(std::string(operation) + " failed: " + std::to_string(funcs.size()) +
                                " functions but " + std::to_string(names.size()) + " names");
  }
}

}  // namespace

LuaBehaviour* LuaHelper::AddLuaBehaviour(engine::SceneObject* go, const std::string& scriptName,
                                         const std::vector<std::string>& funcNameArr,
                                         const std::vector<bridge::LuaFunction>& funcArr) {
  engine::SceneObject& owner = Require(go, "AddLuaBehaviour");
  if (funcArr.empty()) {
    Log::warn("[AddLuaBehaviour] callback is null");
    return nullptr;
  }
  // Has to come before the loop below; otherwise a mismatched call would destroy the existing
  // behaviour and then throw without a replacement.
  CheckNames(funcNameArr, funcArr, "AddLuaBehaviour");
  // Attaching under a taken name replaces the old behaviour, unlike the drag and pointer handlers,
  // which refuse a duplicate name.
  for (LuaBehaviour* old : owner.GetComponents<LuaBehaviour>()) {
    if (Live(old) && old->displayName == scriptName) engine::Object::Destroy(old);
  }
  LuaBehaviour* behaviour = AttachUnnamed<LuaBehaviour>(owner);
  // The functions and the name must be in place before OnAwake, which calls the stored "OnAwake"
  // function and enters the per-frame ones in the update dispatcher.
  behaviour->SetLuaBehaviourFunc(funcNameArr, funcArr, scriptName);
  behaviour->OnAwake();
  return behaviour;
}

LuaBehaviour* LuaHelper::GetLuaBehaviour(engine::SceneObject* go,
                                         const std::optional<std::string>& scriptName) {
  return GetNamed<LuaBehaviour>(go, scriptName, "GetLuaBehaviour");
}

PhysicsBehaviour* LuaHelper::AddPhysicsBehaviour(engine::SceneObject* go,
                                                 const std::vector<std::string>& funcNameArr,
                                                 const std::vector<bridge::LuaFunction>& funcArr) {
  engine::SceneObject& owner = Require(go, "AddPhysicsBehaviour");
  if (funcArr.empty()) {
    Log::warn("[AddPhysicsBehaviour] callback is null");
    return nullptr;
  }
  // One live PhysicsBehaviour is allowed per object. This test precedes the name check, so a
  // repeated call with mismatched lists gets the warning, not the exception.
  if (FindAny<PhysicsBehaviour>(owner)) {
    Log::warn("[AddPhysicsBehaviour] 已经存在PhysicsBehaviour");
    return nullptr;
  }
  CheckNames(funcNameArr, funcArr, "AddPhysicsBehaviour");
  auto* physics = owner.AddComponent<PhysicsBehaviour>();
  physics->SetLuaBehaviourFunc(funcNameArr, funcArr);
  return physics;
}

LuaDragHandler* LuaHelper::AddLuaDragHandlers(engine::SceneObject* go,
                                              const std::vector<std::string>& funcNameArr,
                                              const std::vector<bridge::LuaFunction>& funcArr) {
  engine::SceneObject& owner = Require(go, "AddLuaDragHandlers");
  if (funcArr.empty()) {
    Log::warn("[AddLuaDragHandler] callback is null");
    return nullptr;
  }
  // A live drag handler under whatever name blocks this call, including one attached through
  // AddLuaDragHandler.
  if (FindAny<LuaDragHandler>(owner)) {
    Log::warn("[AddLuaDragHandler] 已经存在AddLuaDragHandler");
    return nullptr;
  }
  CheckNames(funcNameArr, funcArr, "AddLuaDragHandlers");
  auto* handler = owner.AddComponent<LuaDragHandler>();
  // No name is set here, so the handler keeps its default display name.
  handler->AddDragHandlerDelegate(funcNameArr, funcArr);
  return handler;
}

LuaDragHandler* LuaHelper::AddLuaDragHandler(engine::SceneObject* go, const std::string& scriptName,
                                             const bridge::LuaFunction& func) {
  engine::SceneObject& owner = Require(go, "AddLuaDragHandler");
  // Only a warning: a named handler without a function is still a valid place holder for the name.
  if (!func.IsAlive()) Log::warn("[AddLuaDragHandler] callback is null");
  // A taken name is refused before anything is attached, and the existing handler keeps its
  // function. To change that function, fetch the handler with GetLuaDragHandler and set it there.
  if (FindNamed<LuaDragHandler>(owner, scriptName)) {
    Log::warn("[AddLuaDragHandler] 要添加脚本名字已经存在");
    return nullptr;
  }
  LuaDragHandler* handler = AttachUnnamed<LuaDragHandler>(owner);
  // Setting the name along with the function makes the handler findable by scriptName and stops
  // AttachUnnamed from choosing it again.
  handler->SetLuaDragHandlerFunc(func, scriptName);
  return handler;
}

LuaDragHandler* LuaHelper::GetLuaDragHandler(engine::SceneObject* go,
                                             const std::optional<std::string>& scriptName) {
  return GetNamed<LuaDragHandler>(go, scriptName, "GetLuaDragHandler");
}

LuaPointerHandler* LuaHelper::AddLuaPointerHandler(engine::SceneObject* go, const std::string& scriptName,
                                                   const bridge::LuaFunction& func) {
  engine::SceneObject& owner = Require(go, "AddLuaPointerHandler");
  // Stricter than AddLuaDragHandler: without a live function nothing is attached, so a pointer
  // handler cannot be added here merely to hold a name.
  if (!func.IsAlive()) {
    Log::warn("[AddLuaPointerHandler] callback is null");
    return nullptr;
  }
  if (FindNamed<LuaPointerHandler>(owner, scriptName)) {
    Log::warn("[AddLuaPointerHandler] 要添加脚本名字已经存在");
    return nullptr;
  }
  // The name was found free above, so whichever unnamed handler comes back can take it without
  // creating a duplicate.
  LuaPointerHandler* handler = AttachUnnamed<LuaPointerHandler>(owner);
  handler->SetLuaPointerHandlerFunc(func, scriptName);
  return handler;
}

LuaPointerHandler* LuaHelper::GetLuaPointerHandler(engine::SceneObject* go,
                                                   const std::optional<std::string>& scriptName) {
  return GetNamed<LuaPointerHandler>(go, scriptName, "GetLuaPointerHandler");
}

}  // namespace CorvaneFramework
