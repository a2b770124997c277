// Base of every component. Derive and override only the hooks you need.
//
// Lifecycle (driven by SceneObject and the Loop):
//   OnCreate      once, while the component is attached if its object is active in the hierarchy,
//                 otherwise when the object first becomes active (even if the component is disabled).
//   OnEnable      each time the component becomes enabled and its object active (right after OnCreate
//                 the first time).
//   OnStart       once, in the start phase of the frame loop, before the component's first update. A
//                 component added during an update starts in the next frame.
//   OnUpdate / OnFixedUpdate / OnLateUpdate   every frame / fixed step / frame, only once started and
//                 while enabled and active, in the order in which the components were created.
//   OnDisable     when it stops being enabled-and-active (and before OnDestroy).
//   OnDestroy     once, when the destruction is carried out (end of frame), only if OnCreate ran.
// Deactivating the object (or a parent) stops the component's routines; disabling the component alone
// does not. Destroying it stops its routines and cancels its scheduled calls.
//
// Messages by name: SceneObject::SendMessage(name, arg) calls OnMessage(name, arg) on every component of
// the object; a component that handles the name returns true. Event hooks of other rooms (pointer, drag,
// contacts, visibility, mesh population, ...) are interfaces declared by those rooms; a component takes
// part by also deriving from the interface, and the room finds receivers with GetComponents<Interface>().
//
// Cloning: Clone() returns a copy carrying the component's settings (not its runtime state); the helper
// CloneAs<Derived>() copy-constructs. After a whole subtree is copied, RemapReferences lets the copy point
// its handles at the copied objects instead of the originals. A component that returns null from Clone
// is left out of the copy with a console warning.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scheduled_calls.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;
class CloneMap;

class Component : public Object {
 public:
  Component() = default;
  // Copies settings only: the copy is unattached, not created, not started.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  // The object this component is attached to. Valid from attachment to destruction.
  SceneObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and the object active in the hierarchy (the state in which OnEnable has run).
  bool IsActiveAndEnabled() const { return enabledState_; }
  bool HasCreated() const { return created_; }
  bool HasStarted() const { return started_; }

  std::string DebugName() const override;

  // Components of the owner, for convenience.
  template <class T>
  T* GetComponent() const;

  // Routines owned by this component. Starting one runs its first step inside this call; it fails with a
  // console error (and returns an empty handle) when the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Calls scheduled on scaled time, cancelled when this component is destroyed.
  CallId ScheduleCall(float delaySeconds, std::function<void()> fn);
  // Repeats every `intervalSeconds` after the first call (at most once per frame).
  CallId ScheduleRepeating(float delaySeconds, float intervalSeconds, std::function<void()> fn);
  void CancelCall(CallId id);
  void CancelAllCalls();
  bool IsCallPending(CallId id) const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual bool OnMessage(std::string_view /*name*/, const MessageArg& /*arg*/) { return false; }
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}

  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual void RemapReferences(const CloneMap& /*map*/) {}
  template <class Derived>
  std::unique_ptr<Component> CloneAs() const {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

  void DestroyNow() override;

 private:
  friend class SceneObject;
  friend class Loop;
  friend class ComponentLifecycle;
  friend class RoutineScheduler;
  friend class Engine;

  SceneObject* owner_ = nullptr;
  std::size_t loopIndex_ = static_cast<std::size_t>(-1);
  int routineCount_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool enabledState_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool tornDown_ = false;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
}  // namespace engine
