/*
 * Keeps pooled objects in a map by key and lends them out without removing them: Acquire and
 * Return only update the use state and access time of the entry. The release methods drop idle
 * entries, by age and capacity or all at once, while Destroy empties the pool and unregisters it.
 * Entries leave the map before their objects are destroyed, so a destroy callback that reaches
 * back into the pool does not meet a half-removed one.
 */
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/resource/pool/object_pool_base.h"

namespace CorvaneFramework::ObjectPool {

// A pool holding one object per key. Single-acquire refuses a key whose object is in use; multi-acquire
// counts every holder. Keys are walked in key order.
template <typename K, PoolValue V>
class DictPool final : public IKeyValueObjectPool<K, V> {
 public:
  DictPool(std::string poolName, bool multiAcquire, int32_t poolCapacity, float poolExpireTime,
           ObjectPoolModule* module)
      : IKeyValueObjectPool<K, V>(std::move(poolName), multiAcquire, poolCapacity, poolExpireTime, module) {}

  std::type_index ObjectType() const override { return typeid(V); }
  int32_t Count() const override { return static_cast<int32_t>(objectMap.size()); }

  // The calls without a key are refused, since an object here can only be filed and found by its
  // key.
  void Put(const V&) override { throw std::runtime_error("not support this operation"); }
  V Acquire() override { throw std::runtime_error("not support this operation"); }
  void Return(const V&) override { throw std::runtime_error("not support this operation"); }

  void Put(const K& key, const V& value) override {
    // The first object under a key stays; a second one is not taken in, and the caller gets no
    // sign of it.
    if (objectMap.contains(key)) return;
    objectMap.emplace(key, PoolObject<V>(value, this->Now()));
  }

  V Acquire(const K& key) override {
    auto found = objectMap.find(key);
    // An unknown key and a refused one both give null, so the caller cannot tell them apart.
    if (found == objectMap.end()) return V(nullptr);
    if (!this->AllowMultiAcquire() && found->second.IsInUse()) return V(nullptr);
    found->second.OnAcquire(this->Now());
    return found->second.value;
  }

  void Return(const K& key) override {
    auto found = objectMap.find(key);
    // Returning an unknown key does nothing, for example after Destroy has emptied the map.
    if (found != objectMap.end()) found->second.OnReturn(this->Now());
  }

  void ReleaseAllExpired() override {
    if (objectMap.empty() || this->ExpireTime() <= 0) return;
    // Only the surplus over the capacity may go: with 10 objects and a capacity of 8, at most 2
    // are dropped even if all have expired. They are the first expired ones in key order, not the
    // oldest.
    int64_t budget = static_cast<int64_t>(objectMap.size()) - this->Capacity();
    if (budget <= 0) return;
    const auto cutOff = this->ExpiryCutOff();
    for (const K& key : Keys()) {
      auto found = objectMap.find(key);
      // The entry is looked up again because discarding an earlier object may have removed it.
      if (found == objectMap.end() || !found->second.HasValue() || found->second.IsInUse()) continue;
      if (budget <= 0) break;
      if (found->second.lastAccessTime <= cutOff) {
        Discard(found);
        --budget;
      }
    }
  }

  void ReleaseAllUnused() override {
    for (const K& key : Keys()) {
      auto found = objectMap.find(key);
      // Neither age nor capacity counts here, so the pool can shrink to the objects in use.
      if (found != objectMap.end() && found->second.HasValue() && !found->second.IsInUse()) Discard(found);
    }
  }

  void Destroy() override {
    auto self = this->weak_from_this().lock();  // unregistering may drop the registry's reference last
    std::map<K, PoolObject<V>> slots;
    // Emptying the member first means callbacks during the loop see an empty pool and cannot
    // disturb the iteration. Objects still in use are destroyed as well.
    slots.swap(objectMap);
    for (auto& [key, slot] : slots) slot.OnDestory();
    this->Unregister();
  }

 private:
  // A snapshot, so that each entry is visited once even when an object's Destroy changes the map.
  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(objectMap.size());
    for (const auto& entry : objectMap) keys.push_back(entry.first);
    return keys;
  }

  void Discard(typename std::map<K, PoolObject<V>>::iterator found) {
    // The slot is moved out because erasing ends the map's entry, while its object is still needed
    // for the destroy call and the log.
    PoolObject<V> slot = std::move(found->second);
    objectMap.erase(found);
    slot.OnDestory();
    if (PoolDebugEnabled()) this->LogExpired(PoolValueText(slot.value));
  }

  std::map<K, PoolObject<V>> objectMap;
};

}  // namespace CorvaneFramework::ObjectPool
