#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"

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

// The references that managers and the components which are not managers (Base) both cache: the facade
// and the first seven managers, each filled on first use and asked again once the cached one has died.
// CorvaneManager adds its last two on top. The accessors are templates only so that a caller needs the
// manager's header where it calls them: write `LuaManager()`, not `LuaManager<T>()`. Inside derived
// classes, name the manager types with their namespace (`CorvaneFramework::LuaManager`), because the
// accessors hide the plain names.
class ManagerCache : public engine::Component {
 protected:
  CorvaneAppFacade* facade() {
    if (m_Facade == nullptr) m_Facade = &CorvaneAppFacade::Instance();
    return m_Facade;
  }
  template <class T = CorvaneFramework::LuaManager>
  T* LuaManager() {
    return detail::CachedManager<T>(m_LuaMgr, ManagerName::Lua);
  }
  template <class T = CorvaneFramework::ResourceManager>
  T* ResManager() {
    return detail::CachedManager<T>(m_ResMgr, ManagerName::Resource);
  }
  template <class T = CorvaneFramework::NetworkManager>
  T* NetManager() {
    return detail::CachedManager<T>(m_NetMgr, ManagerName::Network);
  }
  template <class T = CorvaneFramework::SoundManager>
  T* SoundManager() {
    return detail::CachedManager<T>(m_SoundMgr, ManagerName::Sound);
  }
  template <class T = CorvaneFramework::TimerManager>
  T* TimerManager() {
    return detail::CachedManager<T>(m_TimerMgr, ManagerName::Timer);
  }
  // Nothing registers a thread manager, so this stays null.
  template <class T = engine::Component>
  T* ThreadManager() {
    return detail::CachedManager<T>(m_ThreadMgr, ManagerName::Thread);
  }
  template <class T = CorvaneFramework::ObjectPoolManager>
  T* ObjPoolManager() {
    return detail::CachedManager<T>(m_ObjectPoolMgr, ManagerName::ObjectPool);
  }

  CorvaneAppFacade* m_Facade = nullptr;
  engine::Handle<engine::Component> m_LuaMgr;
  engine::Handle<engine::Component> m_ResMgr;
  engine::Handle<engine::Component> m_NetMgr;
  engine::Handle<engine::Component> m_SoundMgr;
  engine::Handle<engine::Component> m_TimerMgr;
  engine::Handle<engine::Component> m_ThreadMgr;
  engine::Handle<engine::Component> m_ObjectPoolMgr;
};

}  // namespace CorvaneFramework
