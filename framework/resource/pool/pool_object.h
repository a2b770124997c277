#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "framework/resource/pool/pool_value.h"

namespace CorvaneFramework::ObjectPool {

using PoolClock = std::chrono::system_clock;

// The slot that wraps one pooled object. refrenceCount: -1 empty, 0 idle, above 0 held by that many users.
template <PoolValue V>
class PoolObject {
 public:
  PoolObject() = default;
  PoolObject(const V& value, PoolClock::time_point now) { Init(value, now); }

  void Init(const V& v, PoolClock::time_point now) {
    if (PoolIsNull(v)) throw std::invalid_argument("object can'object be null");
    value = v;
    lastAccessTime = now;
    refrenceCount = 0;
  }

  void OnAcquire(PoolClock::time_point now) {
    ++refrenceCount;
    lastAccessTime = now;
  }

  // A return without a matching acquire is ignored: counting it would turn an idle object into an "empty"
  // slot that still holds it, and the pool would later hand it to two users at once.
  void OnReturn(PoolClock::time_point now) {
    if (!IsInUse()) return;
    --refrenceCount;
    lastAccessTime = now;
    if (refrenceCount == 0) OnRecycle();
  }

  void OnRecycle() {
    if (IPoolable* poolable = AsPoolable(value)) poolable->Reset();
  }

  void OnDestory() {
    if (IPoolable* poolable = AsPoolable(value)) poolable->Destroy();
  }

  void Reset() {
    value = V(nullptr);
    refrenceCount = -1;
  }

  bool HasValue() const { return refrenceCount != -1; }
  bool IsInUse() const { return refrenceCount > 0; }

  V value = V(nullptr);
  PoolClock::time_point lastAccessTime{};
  int32_t refrenceCount = -1;
};

}  // namespace CorvaneFramework::ObjectPool
