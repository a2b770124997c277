#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/resource/pool/dict_pool.h"
#include "framework/resource/pool/list_pool.h"
#include "framework/resource/pool/object_pool_base.h"

namespace CorvaneFramework::ObjectPool {

// The registry's untyped operations.
class IObjectPoolModule {
 public:
  virtual ~IObjectPoolModule() = default;
  virtual bool HasObjectPool(const std::string& name) const = 0;
  virtual int32_t Count() const = 0;
  virtual std::vector<std::shared_ptr<ObjectPoolBase>> GetAllObjectPools() const = 0;
  virtual void DestroyObjectPool(const std::string& name) = 0;
  virtual void DestroyObjectPool(const std::shared_ptr<ObjectPoolBase>& pool) = 0;
  virtual void RemoveObjectPool(const std::string& name) = 0;
  virtual void ReleaseExpiredObjects() = 0;
  virtual void ReleaseAllUnused() = 0;
  virtual void Update(float unscaledDeltaSeconds) = 0;
  virtual void Destroy() = 0;
};

// Raised when a pool is asked for under the other shape than the one it was created with.
class ObjectPoolCastError : public std::bad_cast {
 public:
  explicit ObjectPoolCastError(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
};

// The registry of named pools. No lock: pools are created, updated and destroyed on the main thread.
class ObjectPoolModule final : public IObjectPoolModule {
 public:
  static constexpr int32_t DefaultCapacity = 2147483647;
  static constexpr float DefaultExpireTime = 300.0f;
  static constexpr int32_t DefaultPriority = 0;

  ObjectPoolModule() = default;
  ~ObjectPoolModule() override;
  ObjectPoolModule(const ObjectPoolModule&) = delete;
  ObjectPoolModule& operator=(const ObjectPoolModule&) = delete;

  template <PoolValue T>
  std::shared_ptr<IObjectPool<T>> CreateSingleArquireObjectPool(const std::string& name) {
    return CreateListPool<T>(name, false);
  }
  template <PoolValue T>
  std::shared_ptr<IObjectPool<T>> CreateMultiArquireObjectPool(const std::string& name) {
    return CreateListPool<T>(name, true);
  }
  template <typename K, PoolValue V>
  std::shared_ptr<IKeyValueObjectPool<K, V>> CreateSingleArquireObjectPool(const std::string& name) {
    return CreateDictPool<K, V>(name, false);
  }
  template <typename K, PoolValue V>
  std::shared_ptr<IKeyValueObjectPool<K, V>> CreateMultiArquireObjectPool(const std::string& name) {
    return CreateDictPool<K, V>(name, true);
  }

  // Registers a pool of the caller's own kind, made as Pool(name, this, args...): for example one that
  // guards another with the caller's lock.
  template <class Pool, class... Args>
  std::shared_ptr<Pool> CreateCustomObjectPool(const std::string& name, Args&&... args) {
    CheckNameFree(name);
    auto pool = std::make_shared<Pool>(name, this, std::forward<Args>(args)...);
    objectPools.emplace(name, pool);
    return pool;
  }

  // Null when no pool has the name; ObjectPoolCastError when the pool is of another shape or type.
  template <PoolValue T>
  std::shared_ptr<IObjectPool<T>> GetObjectPool(const std::string& name) const {
    return Find<ListPool<T>>(name);
  }
  template <typename K, PoolValue V>
  std::shared_ptr<IKeyValueObjectPool<K, V>> GetObjectPool(const std::string& name) const {
    return Find<DictPool<K, V>>(name);
  }

  bool HasObjectPool(const std::string& name) const override;
  int32_t Count() const override;
  std::vector<std::shared_ptr<ObjectPoolBase>> GetAllObjectPools() const override;
  void DestroyObjectPool(const std::string& name) override;
  void DestroyObjectPool(const std::shared_ptr<ObjectPoolBase>& pool) override;
  void RemoveObjectPool(const std::string& name) override;
  void ReleaseExpiredObjects() override;
  void ReleaseAllUnused() override;
  void Update(float unscaledDeltaSeconds) override;
  void Destroy() override;

  // Wall clock that stamps the pools' objects; replaceable so expiry can be driven without waiting.
  void SetClock(std::function<PoolClock::time_point()> clock) { m_clock = std::move(clock); }
  PoolClock::time_point Now() const { return m_clock ? m_clock() : PoolClock::now(); }

 private:
  friend class ObjectPoolBase;

  template <PoolValue T>
  std::shared_ptr<IObjectPool<T>> CreateListPool(const std::string& name, bool multiAcquire) {
    CheckNameFree(name);
    auto pool = std::make_shared<ListPool<T>>(name, multiAcquire, DefaultCapacity, DefaultExpireTime, this);
    objectPools.emplace(name, pool);
    return pool;
  }
  template <typename K, PoolValue V>
  std::shared_ptr<IKeyValueObjectPool<K, V>> CreateDictPool(const std::string& name, bool multiAcquire) {
    CheckNameFree(name);
    auto pool =
        std::make_shared<DictPool<K, V>>(name, multiAcquire, DefaultCapacity, DefaultExpireTime, this);
    objectPools.emplace(name, pool);
    return pool;
  }
  template <typename Pool>
  std::shared_ptr<Pool> Find(const std::string& name) const {
    auto found = objectPools.find(name);
    if (found == objectPools.end()) return nullptr;
    auto pool = std::dynamic_pointer_cast<Pool>(found->second);
    if (!pool) ThrowCastError(name);
    return pool;
  }

  void CheckNameFree(const std::string& name) const;
  [[noreturn]] static void ThrowCastError(const std::string& name);
  // Called by a pool that destroys itself.
  void Unregister(const ObjectPoolBase& pool);
  std::vector<std::shared_ptr<ObjectPoolBase>> Snapshot() const;

  std::map<std::string, std::shared_ptr<ObjectPoolBase>> objectPools;
  std::function<PoolClock::time_point()> m_clock;
};

}  // namespace CorvaneFramework::ObjectPool
