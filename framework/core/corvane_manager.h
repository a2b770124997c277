#pragma once

#include <string>
#include <vector>

#include "framework/core/manager_cache.h"
#include "framework/core/view_interface.h"

namespace CorvaneFramework {

// Base of the framework's managers: a component that keeps references to the other managers (the shared
// cache, plus the two below), filled on first use from the facade and looked up again once the cached one
// has died.
class CorvaneManager : public ManagerCache {
 public:
  ~CorvaneManager() override;

 protected:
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

  engine::Handle<engine::Component> m_MultiThreadMgr;
  engine::Handle<engine::Component> m_NativeMgr;
};

}  // namespace CorvaneFramework
