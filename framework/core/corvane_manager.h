#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "framework/core/manager_cache.h"
#include "framework/core/manager_name.h"
#include "framework/core/view_interface.h"

namespace CorvaneFramework {

// Base of the framework's managers: a component that keeps references to the other managers, filled on
// first use from the facade and looked up again once the cached one has died. The accessors are templates
// only so that a caller needs the manager's header where it calls them: write `LuaManager()`, not
// `LuaManager<T>()`. Inside classes derived from this one, name the manager types with their namespace
// (`CorvaneFramework::LuaManager`), because the accessors hide the plain names.
class CorvaneManager : public engine::Component {
 public:
  ~CorvaneManager() override;

 protected:
  CorvaneAppFacade* facade();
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
  template <class T = CorvaneFramework::MultiThreadManager>
  T* MultiThreadManager() {
    return detail::CachedManager<T>(m_MultiThreadMgr, ManagerName::MultiThread);
  }
  template <class T = CorvaneFramework::NativeManager>
  T* NativeManager() {
    return detail::CachedManager<T>(m_NativeMgr, ManagerName::Native);
  }

  // Forwards a non-empty list to the controller; a null view or an empty list does nothing.
  void RegisterMessage(IView* view, const std::vector<std::string>& messages);
  void RemoveMessage(IView* view, const std::vector<std::string>& messages);

  // The facade's entries for this manager turn null the moment its destruction is carried out.
  void DestroyNow() override;

  CorvaneAppFacade* m_Facade = nullptr;
  engine::Handle<engine::Component> m_LuaMgr;
  engine::Handle<engine::Component> m_ResMgr;
  engine::Handle<engine::Component> m_NetMgr;
  engine::Handle<engine::Component> m_SoundMgr;
  engine::Handle<engine::Component> m_TimerMgr;
  engine::Handle<engine::Component> m_ThreadMgr;
  engine::Handle<engine::Component> m_ObjectPoolMgr;
  engine::Handle<engine::Component> m_MultiThreadMgr;
  engine::Handle<engine::Component> m_NativeMgr;
};

}  // namespace CorvaneFramework
