/*
 * Passes frame updates and teardown on to the pool registry; OnDestroy empties the registry, but
 * the registry object lives until the manager's destructor.
 */
#include "framework/resource/pool/manager/object_pool_manager.h"

#include "engine/core/engine.h"

namespace CorvaneFramework {

ObjectPoolManager::ObjectPoolManager() : m_module(std::make_unique<ObjectPool::ObjectPoolModule>()) {}

ObjectPoolManager::~ObjectPoolManager() = default;

void ObjectPoolManager::OnUpdate() {
  m_module->Update(GetEngine().GetTime().UnscaledDelta());
}

void ObjectPoolManager::OnDestroy() {
  m_module->Destroy();
}

}  // namespace CorvaneFramework
