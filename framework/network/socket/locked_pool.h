#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "framework/resource/pool/list_pool.h"
#include "framework/resource/pool/object_pool_module.h"

namespace CorvaneFramework {

// A single-acquire list pool whose every operation, the registry's periodic expiry walk included, takes
// its owner's lock. The socket client's pools are shared between the main thread and the socket runtime's
// thread, while the registry walks them on the main thread without knowing of that lock.
template <ObjectPool::PoolValue V>
class LockedListPool final : public ObjectPool::IObjectPool<V> {
 public:
  using Lock = std::recursive_mutex;

  LockedListPool(std::string poolName, ObjectPool::ObjectPoolModule* module, int32_t poolCapacity,
                 std::shared_ptr<Lock> lock)
      : ObjectPool::IObjectPool<V>(poolName, false, poolCapacity, ObjectPool::ObjectPoolModule::DefaultExpireTime,
                                   module),
        inner_(std::make_shared<ObjectPool::ListPool<V>>(poolName, false, poolCapacity,
                                                         ObjectPool::ObjectPoolModule::DefaultExpireTime, nullptr)),
        lock_(std::move(lock)) {}

  // Runs f(pool) under the lock, for settings the registry's interface does not forward.
  template <class F>
  auto With(F f) {
    std::lock_guard guard(*lock_);
    return f(*inner_);
  }

  std::type_index ObjectType() const override { return inner_->ObjectType(); }
  int32_t Count() const override {
    std::lock_guard guard(*lock_);
    return inner_->Count();
  }
  void Put(const V& value) override {
    std::lock_guard guard(*lock_);
    inner_->Put(value);
  }
  V Acquire() override {
    std::lock_guard guard(*lock_);
    return inner_->Acquire();
  }
  void Return(const V& value) override {
    std::lock_guard guard(*lock_);
    inner_->Return(value);
  }
  // Returns an object unless it is idle here already: handed back twice, a single-acquire pool would
  // later hand the one object to two users.
  bool ReturnOnce(const V& value) {
    std::lock_guard guard(*lock_);
    if (inner_->HoldsIdle(value)) return false;
    inner_->Return(value);
    return true;
  }
  void Update(float unscaledDeltaSeconds) override {
    std::lock_guard guard(*lock_);
    inner_->Update(unscaledDeltaSeconds);
  }
  void ReleaseAllExpired() override {
    std::lock_guard guard(*lock_);
    inner_->ReleaseAllExpired();
  }
  void ReleaseAllUnused() override {
    std::lock_guard guard(*lock_);
    inner_->ReleaseAllUnused();
  }
  void Destroy() override {
    auto self = this->weak_from_this().lock();
    {
      std::lock_guard guard(*lock_);
      inner_->Destroy();
    }
    this->Unregister();
  }

 private:
  std::shared_ptr<ObjectPool::ListPool<V>> inner_;
  std::shared_ptr<Lock> lock_;
};

}  // namespace CorvaneFramework
