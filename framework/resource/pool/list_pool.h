/*
 * Keeps pooled objects in a vector of slots. In single-acquire mode Acquire empties a slot and
 * Return refills an empty one or appends. In multi-acquire mode the object stays in its slot and
 * only its use count moves. The two release passes discard idle objects through Discard and then
 * compact the vector, while Destroy empties the whole pool and leaves the registry.
 */
#pragma once

#include <algorithm>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/resource/pool/object_pool_base.h"

namespace CorvaneFramework::ObjectPool {

// A pool of interchangeable objects. Single-acquire: an object is handed to one user and leaves its slot
// until returned. Multi-acquire: the first object is shared by every caller and counted.
template <PoolValue V>
class ListPool final : public IObjectPool<V> {
 public:
  ListPool(std::string poolName, bool multiAcquire, int32_t poolCapacity, float poolExpireTime,
           ObjectPoolModule* module)
      : IObjectPool<V>(std::move(poolName), multiAcquire, poolCapacity, poolExpireTime, module) {}

  std::type_index ObjectType() const override { return typeid(V); }
  int32_t Count() const override { return poolObjectCount; }

  void Put(const V& value) override { Return(value); }

  // Whether the object sits idle in this pool right now.
  bool HoldsIdle(const V& value) const {
    // An object out on loan gives false in both modes: its slot is either gone or marked in use.
    return std::any_of(objectList.begin(), objectList.end(), [&](const PoolObject<V>& slot) {
      return slot.HasValue() && !slot.IsInUse() && slot.value == value;
    });
  }

  // A null value makes the slot's Init throw std::invalid_argument before the counter below is
  // touched.
  void Return(const V& value) override {
    const auto now = this->Now();
    if (this->AllowMultiAcquire()) {
      auto held = std::find_if(objectList.begin(), objectList.end(), [&](const PoolObject<V>& slot) {
        return slot.HasValue() && slot.value == value;
      });
      if (held != objectList.end()) {
        // The slot resets a poolable object only when the last user has returned it.
        held->OnReturn(now);
      } else {
        objectList.emplace_back(value, now);
      }
    } else {
      // Reset runs before the search, so an object that changes this pool while resetting cannot
      // leave the iterator stale.
      if (IPoolable* poolable = AsPoolable(value)) poolable->Reset();
      auto empty = std::find_if(objectList.begin(), objectList.end(),
                                [](const PoolObject<V>& slot) { return !slot.HasValue(); });
      if (empty != objectList.end()) {
        empty->Init(value, now);
      } else {
        objectList.emplace_back(value, now);
      }
    }
    ++poolObjectCount;
  }

  // Never creates an object: a null result tells the caller to make one and hand it in later.
  V Acquire() override {
    if (objectList.empty()) return V(nullptr);
    if (this->AllowMultiAcquire()) {
      PoolObject<V>& first = objectList.front();
      if (!first.HasValue()) return V(nullptr);
      first.OnAcquire(this->Now());
      return first.value;
    }
    for (PoolObject<V>& slot : objectList) {
      if (!slot.HasValue()) continue;
      V value = slot.value;
      // The slot is emptied but not erased, so a later Return can reuse it. With two filled slots,
      // Acquire takes the first; an object returned next lands in that slot and is the next one
      // handed out.
      slot.Reset();
      --poolObjectCount;
      return value;
    }
    return V(nullptr);
  }

  void ReleaseAllExpired() override {
    if (poolObjectCount <= 0 || this->ExpireTime() <= 0) return;
    // Age alone discards nothing; only the surplus over capacity may go. With 12 counted and a
    // capacity of 10, at most 2 objects are discarded, the first old enough from the front, even
    // if 5 have expired.
    int64_t budget = int64_t{poolObjectCount} - this->Capacity();
    if (budget <= 0) return;
    const auto cutOff = this->ExpiryCutOff();
    // By index: an object's Destroy may put objects back into this very pool.
    for (size_t i = 0; i < objectList.size(); ++i) {
      if (!objectList[i].HasValue() || objectList[i].IsInUse()) continue;
      if (budget <= 0) break;
      if (objectList[i].lastAccessTime <= cutOff) {
        Discard(i);
        --budget;
      }
    }
    DropEmptySlots();
  }

  // Ignores age and capacity; objects in use stay.
  void ReleaseAllUnused() override {
    for (size_t i = 0; i < objectList.size(); ++i) {
      if (objectList[i].HasValue() && !objectList[i].IsInUse()) Discard(i);
    }
    DropEmptySlots();
  }

  void Destroy() override {
    auto self = this->weak_from_this().lock();  // unregistering may drop the registry's reference last
    // The slots are moved out first, so an object whose Destroy calls back into this pool cannot
    // disturb the loop. Shared objects still in use are destroyed too; single-acquire objects on
    // loan have no slot and are left alone.
    std::vector<PoolObject<V>> slots;
    slots.swap(objectList);
    poolObjectCount = 0;
    for (PoolObject<V>& slot : slots) {
      if (slot.HasValue()) slot.OnDestory();
    }
    this->Unregister();
  }

 private:
  // Works on a copy and clears the slot before the object's Destroy runs, because that call may
  // grow the vector and invalidate references into it.
  void Discard(size_t index) {
    PoolObject<V> slot = objectList[index];
    objectList[index].Reset();
    --poolObjectCount;
    slot.OnDestory();
    if (PoolDebugEnabled()) this->LogExpired(PoolValueText(slot.value));
  }

  // Runs only after a release loop has ended, since erasing inside it would shift the indexes
  // still to be visited.
  void DropEmptySlots() {
    std::erase_if(objectList, [](const PoolObject<V>& slot) { return !slot.HasValue(); });
  }

  std::vector<PoolObject<V>> objectList;
  int32_t poolObjectCount = 0;
};

}  // namespace CorvaneFramework::ObjectPool
