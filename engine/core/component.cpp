/*
 * Hands a component's routines, timed calls and enabling to the engine's loop and lifecycle code,
 * naming the component as owner so its work can be stopped together. Once tornDown_ is set, new
 * routines and calls are refused. Destruction runs the teardown first and then takes the component
 * out of its owner's list, which frees it.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/component_lifecycle.h"
#include "engine/core/engine.h"

namespace engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::GetTransform() const {
  return owner_->GetTransform();
}
Engine& Component::GetEngine() const {
  // An unattached component has no owner to ask and falls back to the current engine.
  return owner_ ? owner_->GetEngine() : Engine::Current();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  ComponentLifecycle::Sync(this);
}

std::string Component::DebugName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string type = status == 0 && demangled ? demangled : mangled;
  // The demangled name is a malloc buffer the caller must free; its text has been copied by now,
  // and freeing null after a failure does nothing.
  std::free(demangled);
  return owner_ ? type + " on '" + owner_->Name() + "'" : type;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine& engine = GetEngine();
  if (!owner_ || tornDown_ || !owner_->IsActiveInHierarchy()) {
    engine.GetConsole().Error("StartRoutine failed for '" + (owner_ ? owner_->Name() : std::string("?")) +
                              "': the object is inactive or destroyed");
    return {};
  }
  return engine.GetLoop().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  GetEngine().GetLoop().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  // With no routines running, the engine is not looked up at all.
  if (routineCount_ > 0) GetEngine().GetLoop().Routines().StopOwner(this);
}

CallId Component::ScheduleCall(float delaySeconds, std::function<void()> fn) {
  // The negative interval stands for a call that does not repeat.
  return ScheduleRepeating(delaySeconds, -1.0f, std::move(fn));
}

CallId Component::ScheduleRepeating(float delaySeconds, float intervalSeconds, std::function<void()> fn) {
  Engine& engine = GetEngine();
  // Refused quietly with id 0. Unlike StartRoutine, an inactive object may still schedule calls.
  if (tornDown_) return 0;
  return engine.GetLoop().Calls().Add(this, engine.GetTime().Now(), delaySeconds, intervalSeconds,
                                      std::move(fn));
}

void Component::CancelCall(CallId id) {
  GetEngine().GetLoop().Calls().Cancel(id);
}
void Component::CancelAllCalls() {
  GetEngine().GetLoop().Calls().CancelOwner(this);
}
bool Component::IsCallPending(CallId id) const {
  return GetEngine().GetLoop().Calls().IsPending(id);
}

void Component::DestroyNow() {
  if (IsDestroyed()) return;
  // Without an owner there is no component list to leave, so only the id is given up.
  if (!owner_) {
    ReleaseId();
    return;
  }
  ComponentLifecycle::TearDown(this);
  SceneObject* owner = owner_;
  for (auto it = owner->components_.begin(); it != owner->components_.end(); ++it) {
    if (it->get() == this) {
      // Keeps the component alive until it is out of the list, then frees it.
      std::unique_ptr<Component> self = std::move(*it);
      owner->components_.erase(it);
      // Must return at once: the erase invalidated the iterator, and self deletes this component
      // on the way out, so no member may be used afterwards.
      return;
    }
  }
}

}  // namespace engine
