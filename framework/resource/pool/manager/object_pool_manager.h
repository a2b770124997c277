#pragma once

#include <memory>

#include "framework/core/corvane_manager.h"
#include "framework/resource/pool/object_pool_module.h"

namespace CorvaneFramework {

// Hosts the registry of object pools: made with the manager, checked every frame with the real
// (unscaled) frame time, and destroyed with the manager.
class ObjectPoolManager : public CorvaneManager {
 public:
  ObjectPoolManager();
  ~ObjectPoolManager() override;

  // The registry; there from construction on, so a caller never sees none.
  ObjectPool::ObjectPoolModule* ObjectPoolModule() const { return m_module.get(); }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<ObjectPool::ObjectPoolModule> m_module;
};

}  // namespace CorvaneFramework
