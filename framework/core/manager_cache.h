#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "framework/core/corvane_app_facade.h"

namespace CorvaneFramework {

class LuaManager;
class ResourceManager;
class NetworkManager;
class SoundManager;
class TimerManager;
class ObjectPoolManager;
class MultiThreadManager;
class NativeManager;

namespace detail {

// The cached reference if its manager is still alive, else the facade's current one under `name`.
// A template, so that the manager classes (many of them in libraries above this one) only need to be
// complete where an accessor is called.
template <class T>
T* CachedManager(engine::Handle<engine::Component>& slot, const char* name) {
  if (engine::Component* cached = slot.Get()) return static_cast<T*>(cached);
  T* found = CorvaneAppFacade::Instance().GetManager<T>(name);
  slot = engine::Handle<engine::Component>(found);
  return found;
}

}  // namespace detail

}  // namespace CorvaneFramework
