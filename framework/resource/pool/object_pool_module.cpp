/*
 * Keeps pools by unique name and passes updates, release passes and teardown on to them. Passes
 * walk a snapshot, because a pool's callbacks may add or remove pools on the way. Removal clears
 * the pool's back pointer to the registry, and a pool that destroys itself comes back through
 * Unregister.
 */
#include "framework/resource/pool/object_pool_module.h"

#include <stdexcept>

namespace CorvaneFramework::ObjectPool {

ObjectPoolModule::~ObjectPoolModule() {
  // Pools still held elsewhere must not reach back into a registry that is gone.
  for (auto& [name, pool] : objectPools) pool->poolModule = nullptr;
}

void ObjectPoolModule::CheckNameFree(const std::string& name) const {
  if (objectPools.contains(name)) throw std::runtime_error("Already exist object pool '" + name + "'.");
}

void ObjectPoolModule::ThrowCastError(const std::string& name) {
  throw ObjectPoolCastError("Object pool '" + name + "' is not of the requested kind.");
}

bool ObjectPoolModule::HasObjectPool(const std::string& name) const {
  return objectPools.contains(name);
}

int32_t ObjectPoolModule::Count() const {
  return static_cast<int32_t>(objectPools.size());
}

// The copied pointers keep each pool alive for the whole pass, even if it is removed meanwhile.
// Order follows the map, so pools are visited by name.
std::vector<std::shared_ptr<ObjectPoolBase>> ObjectPoolModule::Snapshot() const {
  std::vector<std::shared_ptr<ObjectPoolBase>> pools;
  pools.reserve(objectPools.size());
  for (const auto& entry : objectPools) pools.push_back(entry.second);
  return pools;
}

std::vector<std::shared_ptr<ObjectPoolBase>> ObjectPoolModule::GetAllObjectPools() const {
  return Snapshot();
}

void ObjectPoolModule::DestroyObjectPool(const std::string& name) {
  auto found = objectPools.find(name);
  if (found == objectPools.end()) return;
  // This reference keeps the pool alive while its own Destroy erases the map entry. That also
  // invalidates the iterator, so the removal below searches by name again.
  std::shared_ptr<ObjectPoolBase> pool = found->second;
  pool->Destroy();
  // Destroy unregisters the pool; this covers a pool whose Destroy was overridden without doing so.
  RemoveObjectPool(name);
}

void ObjectPoolModule::DestroyObjectPool(const std::shared_ptr<ObjectPoolBase>& pool) {
  if (!pool) throw std::invalid_argument("Object pool is invalid.");
  DestroyObjectPool(pool->Name());
}

void ObjectPoolModule::RemoveObjectPool(const std::string& name) {
  auto found = objectPools.find(name);
  if (found == objectPools.end()) return;
  // Taken out before the erase, which could otherwise free the pool before its back pointer is
  // cleared. The pool's objects are not destroyed here.
  std::shared_ptr<ObjectPoolBase> pool = std::move(found->second);
  objectPools.erase(found);
  pool->poolModule = nullptr;
}

void ObjectPoolModule::Unregister(const ObjectPoolBase& pool) {
  auto found = objectPools.find(pool.Name());
  // Compares identity as well as name, so a pool cannot remove another one registered under the
  // same name.
  if (found == objectPools.end() || found->second.get() != &pool) return;
  RemoveObjectPool(pool.Name());
}

// Runs at once, without waiting for the pools' check intervals.
void ObjectPoolModule::ReleaseExpiredObjects() {
  for (auto& pool : Snapshot()) pool->ReleaseAllExpired();
}

void ObjectPoolModule::ReleaseAllUnused() {
  for (auto& pool : Snapshot()) pool->ReleaseAllUnused();
}

void ObjectPoolModule::Update(float unscaledDeltaSeconds) {
  if (objectPools.empty()) return;
  for (auto& pool : Snapshot()) pool->Update(unscaledDeltaSeconds);
}

void ObjectPoolModule::Destroy() {
  // A pool already removed by an earlier pool's Destroy is simply not found.
  for (auto& pool : Snapshot()) DestroyObjectPool(pool->Name());
  objectPools.clear();
}

}  // namespace CorvaneFramework::ObjectPool
