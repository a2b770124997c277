// Internal: the state machine behind component hooks, shared by SceneObject, Component, Loop and
// Engine. Not for use outside engine/core.
#pragma once

#include <exception>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace engine {

class ComponentLifecycle {
 public:
  // Brings `c` to the state its flags call for: created once its object is active, enabled-and-active
  // exactly when enabled and active. Routines end when the object is inactive.
  static void Sync(Component* c);
  // Recomputes active-in-hierarchy below and including `root`, then syncs every component whose
  // object changed.
  static void RefreshActivation(SceneObject* root);
  // OnDisable, OnDestroy, routines stopped, calls cancelled, out of the loop. Once.
  static void TearDown(Component* c);
  // Every object of the subtree, children first, torn down; repeated for objects hooks added meanwhile.
  static void TearDownTree(SceneObject* root);

  // Runs a hook of `c`, reporting an escaping exception on the console.
  template <class F>
  static void Guard(Component* c, const char* hook, F&& f) {
    try {
      f();
    } catch (...) {
      Report(c, hook, std::current_exception());
    }
  }
  static void Report(Component* c, const char* hook, std::exception_ptr e);

  static void CallCreate(Component* c) {
    Guard(c, "OnCreate", [c] { c->OnCreate(); });
  }
  static void CallEnable(Component* c) {
    Guard(c, "OnEnable", [c] { c->OnEnable(); });
  }
  static void CallStart(Component* c) {
    Guard(c, "OnStart", [c] { c->OnStart(); });
  }
  static void CallDisable(Component* c) {
    Guard(c, "OnDisable", [c] { c->OnDisable(); });
  }
  static void CallDestroy(Component* c) {
    Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
  static void CallUpdate(Component* c) { c->OnUpdate(); }
  static void CallFixedUpdate(Component* c) { c->OnFixedUpdate(); }
  static void CallLateUpdate(Component* c) { c->OnLateUpdate(); }
  static bool CallMessage(Component* c, std::string_view name, const MessageArg& arg);
  static void CallQuit(Component* c) {
    Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  }
  static void CallPause(Component* c, bool v) {
    Guard(c, "OnApplicationPause", [c, v] { c->OnApplicationPause(v); });
  }
  static void CallFocus(Component* c, bool v) {
    Guard(c, "OnApplicationFocus", [c, v] { c->OnApplicationFocus(v); });
  }
  static void CallParentChanged(Component* c) {
    Guard(c, "OnTransformParentChanged", [c] { c->OnTransformParentChanged(); });
  }
  static void CallChildrenChanged(Component* c) {
    Guard(c, "OnTransformChildrenChanged", [c] { c->OnTransformChildrenChanged(); });
  }
  static std::unique_ptr<Component> CallClone(const Component* c) { return c->Clone(); }
  static void CallRemap(Component* c, const CloneMap& map) {
    Guard(c, "RemapReferences", [c, &map] { c->RemapReferences(map); });
  }
};

}  // namespace engine
