/*
 * Exposes the Lua-driven components, and the operations that attach them, to scripts. Some methods
 * are bound straight to the member function; others go through a lambda that adapts what a script
 * may pass to what C++ expects. Those lambdas use Or to turn a nil list into an empty vector, so
 * the components and LuaHelper are handed plain vectors. RegisterLuaComponentsBindings registers
 * the component classes first, then the attach operations, then calls RegisterLuaHelperBindings.
 */
#include "framework/lua/lua_components_bindings.h"

#include <optional>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/core/base.h"
#include "framework/lua/animation_event.h"
#include "framework/lua/lua_behaviour.h"
#include "framework/lua/lua_drag_handler.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_bindings.h"
#include "framework/lua/lua_pointer_handler.h"
#include "framework/lua/physics_behaviour.h"

namespace CorvaneFramework {

namespace {

using Names = std::optional<std::vector<std::string>>;
using Funcs = std::optional<std::vector<bridge::LuaFunction>>;

// Scripts pass nil where they have no list; the operations treat that as an empty one.
template <class T>
const std::vector<T>& Or(const std::optional<std::vector<T>>& list) {
  // The function returns a reference, so the empty list has to outlive the call. The static gives
  // one shared instance for each element type.
  static const std::vector<T> empty;
  // With a list present, the result refers into the caller's optional and is good only while that
  // argument lives. The lambdas below use it within the same call expression.
  return list ? *list : empty;
}

// The second template argument names the base: LuaBehaviour and PhysicsBehaviour go under View,
// the others directly under engine::Component. Event methods are bound like ordinary ones, so a
// script can raise them itself.
void RegisterComponents(bridge::Binder& binder) {
  using engine::PointerEventData;

  binder.Class<AnimationEvent, engine::Component>("CorvaneFramework.AnimationEvent")
      .Method("AddEventListener", &AnimationEvent::AddEventListener)
      .Method("AddEventListeners", [](AnimationEvent& self, const Names& names,
                                      const Funcs& funcs) { self.AddEventListeners(Or(names), Or(funcs)); })
      .Method("OnEvent", [](AnimationEvent& self, const std::optional<std::string>& name) {
        // A nil event name goes on as an empty string instead of being refused here.
        self.OnEvent(name.value_or(std::string()));
      });

  // The name is reachable both as a field and through the DisplayName getter. Writing the field
  // changes which name LuaHelper's lookups find, because they compare displayName itself.
  binder.Class<LuaBehaviour, View>("CorvaneFramework.LuaBehaviour")
      .Method("SetLuaBehaviourFunc",
              [](LuaBehaviour& self, const Names& names, const Funcs& funcs, const std::string& name) {
                // Unlike the two lists, the name is a plain string with no substitute for nil.
                self.SetLuaBehaviourFunc(Or(names), Or(funcs), name);
              })
      .Method("OnAwake", &LuaBehaviour::OnAwake)
      .Method("ManagerFixedUpdate", &LuaBehaviour::ManagerFixedUpdate)
      .Method("ManagerUpdate", &LuaBehaviour::ManagerUpdate)
      .Method("ManagerLateUpdate", &LuaBehaviour::ManagerLateUpdate)
      .Field("displayName", &LuaBehaviour::displayName)
      .Property("DisplayName", &LuaBehaviour::DisplayName);

  // The two storing methods fill different places: SetLuaDragHandlerFunc keeps one single
  // function, AddDragHandlerDelegate fills the map by event key. The drag events look in the map,
  // so a function given to the first is not called by them.
  binder.Class<LuaDragHandler, engine::Component>("CorvaneFramework.LuaDragHandler")
      .Method("SetLuaDragHandlerFunc", &LuaDragHandler::SetLuaDragHandlerFunc)
      .Method("AddDragHandlerDelegate",
              [](LuaDragHandler& self, const Names& names, const Funcs& funcs) {
                self.AddDragHandlerDelegate(Or(names), Or(funcs));
              })
      .Method("ClearDragHandlerDelegate", &LuaDragHandler::ClearDragHandlerDelegate)
      .Method("OnBeginDrag", [](LuaDragHandler& self, PointerEventData& data) { self.OnBeginDrag(data); })
      .Method("OnDrag", [](LuaDragHandler& self, PointerEventData& data) { self.OnDrag(data); })
      .Method("OnEndDrag", [](LuaDragHandler& self, PointerEventData& data) { self.OnEndDrag(data); })
      .Field("displayName", &LuaDragHandler::displayName)
      .Property("DisplayName", &LuaDragHandler::DisplayName);

  // Just the DisplayName getter is bound here, whereas LuaBehaviour and LuaDragHandler also expose
  // the field.
  binder.Class<LuaPointerHandler, engine::Component>("CorvaneFramework.LuaPointerHandler")
      .Method("SetLuaPointerHandlerFunc", &LuaPointerHandler::SetLuaPointerHandlerFunc)
      .Method("OnPointerClick",
              [](LuaPointerHandler& self, PointerEventData& data) { self.OnPointerClick(data); })
      .Method("OnPointerDown",
              [](LuaPointerHandler& self, PointerEventData& data) { self.OnPointerDown(data); })
      .Method("OnPointerEnter",
              [](LuaPointerHandler& self, PointerEventData& data) { self.OnPointerEnter(data); })
      .Method("OnPointerExit",
              [](LuaPointerHandler& self, PointerEventData& data) { self.OnPointerExit(data); })
      .Method("OnPointerUp", [](LuaPointerHandler& self, PointerEventData& data) { self.OnPointerUp(data); })
      .Property("DisplayName", &LuaPointerHandler::DisplayName);

  // No display name is taken, which fits AddPhysicsBehaviour: it refuses a second live component
  // on the same object.
  binder.Class<PhysicsBehaviour, View>("CorvaneFramework.PhysicsBehaviour")
      .Method("SetLuaBehaviourFunc", [](PhysicsBehaviour& self, const Names& names, const Funcs& funcs) {
        self.SetLuaBehaviourFunc(Or(names), Or(funcs));
      });
}

// The add operations that take a script name want a real string. The get operations also accept
// nil, which reaches LuaHelper as an empty optional and ends in a warning and a null result.
void RegisterAttachOperations(bridge::Binder& binder) {
  using engine::SceneObject;
  using Name = std::optional<std::string>;
  binder.StaticClass("CorvaneFramework.LuaHelper")
      .Function("AddLuaBehaviour",
                [](SceneObject* go, const std::string& scriptName, const Names& names, const Funcs& funcs) {
                  // A nil function list arrives as an empty vector, which AddLuaBehaviour answers
                  // with a warning and null instead of an exception.
                  return LuaHelper::AddLuaBehaviour(go, scriptName, Or(names), Or(funcs));
                })
      .Function(
          "GetLuaBehaviour",
          [](SceneObject* go, const Name& scriptName) { return LuaHelper::GetLuaBehaviour(go, scriptName); })
      .Function("AddPhysicsBehaviour",
                [](SceneObject* go, const Names& names, const Funcs& funcs) {
                  return LuaHelper::AddPhysicsBehaviour(go, Or(names), Or(funcs));
                })
      .Function("AddLuaDragHandlers",
                [](SceneObject* go, const Names& names, const Funcs& funcs) {
                  // This form stores functions by event key. AddLuaDragHandler below takes one
                  // function and a script name, so it has no list to adapt and is bound directly.
                  return LuaHelper::AddLuaDragHandlers(go, Or(names), Or(funcs));
                })
      .Function("AddLuaDragHandler", &LuaHelper::AddLuaDragHandler)
      .Function("GetLuaDragHandler",
                [](SceneObject* go, const Name& scriptName) {
                  return LuaHelper::GetLuaDragHandler(go, scriptName);
                })
      .Function("AddLuaPointerHandler", &LuaHelper::AddLuaPointerHandler)
      .Function("GetLuaPointerHandler", [](SceneObject* go, const Name& scriptName) {
        return LuaHelper::GetLuaPointerHandler(go, scriptName);
      });
}

}  // namespace

void RegisterLuaComponentsBindings(bridge::Binder& binder) {
  RegisterComponents(binder);
  RegisterAttachOperations(binder);
  RegisterLuaHelperBindings(binder);
}

}  // namespace CorvaneFramework
