#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

#include "framework/resource/pool/pool_object.h"

namespace CorvaneFramework::ObjectPool {

class ObjectPoolModule;

// What both pool shapes share: name, acquire mode, the capacity/expiry settings and the periodic check.
// Pools have no lock of their own; a caller sharing one between threads guards every call itself.
class ObjectPoolBase : public std::enable_shared_from_this<ObjectPoolBase> {
 public:
  virtual ~ObjectPoolBase() = default;
  ObjectPoolBase(const ObjectPoolBase&) = delete;
  ObjectPoolBase& operator=(const ObjectPoolBase&) = delete;

  const std::string& Name() const { return name; }
  virtual std::type_index ObjectType() const = 0;
  virtual int32_t Count() const = 0;
  bool AllowMultiAcquire() const { return allowMultiAcquire; }

  int32_t Capacity() const { return capacity; }
  void SetCapacity(int32_t value);
  float ExpireTime() const { return expireTime; }
  void SetExpireTime(float value);
  float CheckInterval() const { return checkInterval; }
  void SetCheckInterval(float value);

  // Called every frame with the real (unscaled) frame time; runs the expiry check once per interval.
  virtual void Update(float unscaledDeltaSeconds);
  virtual void Destroy() = 0;
  virtual void ReleaseAllExpired() = 0;
  virtual void ReleaseAllUnused() = 0;

 protected:
  ObjectPoolBase(std::string poolName, bool multiAcquire, int32_t poolCapacity, float poolExpireTime,
                 ObjectPoolModule* module);

  PoolClock::time_point Now() const;
  // Idle objects last touched at or before this moment may expire.
  PoolClock::time_point ExpiryCutOff() const;
  void LogExpired(const std::string& valueText) const;
  // Leaves the registry that holds this pool under its name (if any).
  void Unregister();

  std::string name;

 private:
  friend class ObjectPoolModule;

  bool allowMultiAcquire;
  int32_t capacity;
  float expireTime;
  float checkInterval;
  float checkCd = 0.0f;
  // Set while registered; the registry clears it when it lets the pool go, so a stale pool never
  // unregisters a newer pool of the same name.
  ObjectPoolModule* poolModule;
};

// A list pool's operations (a key-value pool offers them too, and refuses them).
template <PoolValue T>
class IObjectPool : public ObjectPoolBase {
 public:
  virtual void Put(const T& value) = 0;
  virtual T Acquire() = 0;
  virtual void Return(const T& value) = 0;

 protected:
  using ObjectPoolBase::ObjectPoolBase;
};

template <typename K, PoolValue V>
class IKeyValueObjectPool : public IObjectPool<V> {
 public:
  using IObjectPool<V>::Put;
  using IObjectPool<V>::Acquire;
  using IObjectPool<V>::Return;
  virtual void Put(const K& key, const V& value) = 0;
  virtual V Acquire(const K& key) = 0;
  virtual void Return(const K& key) = 0;

 protected:
  using IObjectPool<V>::IObjectPool;
};

}  // namespace CorvaneFramework::ObjectPool
