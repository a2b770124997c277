#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "framework/core/manager_cache.h"
#include "framework/core/manager_name.h"

namespace CorvaneFramework {

// The managers' cache for components that are not managers (the first eight references of
// CorvaneManager, with the same accessors and the same rule: cached while alive, else asked again).
class Base : public engine::Component {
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

// A Base with the engine's per-frame hooks left empty.
class Manager : public Base {};

// A Base that can listen to messages; it ignores them unless a derived view says otherwise.
class View : public Base, public IView {
 public:
  // The engine's message-by-name hook stays reachable beside the controller's message hook.
  using engine::Component::OnMessage;
  void OnMessage(IMessage&) override {}
};

}  // namespace CorvaneFramework
