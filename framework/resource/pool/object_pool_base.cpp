/*
 * Holds the settings and timing that the pool shapes share. Update gathers frame time and, once
 * the check interval is reached, calls the derived pool's ReleaseAllExpired, which can ask
 * ExpiryCutOff how old an object must be. Time comes from the registry's clock while the pool is
 * registered.
 */
#include "framework/resource/pool/object_pool_base.h"

#include <fmt/format.h>

#include <stdexcept>

#include "framework/resource/pool/object_pool_module.h"

namespace CorvaneFramework::ObjectPool {

// The check interval starts equal to the expire time; a later SetExpireTime leaves it unchanged.
ObjectPoolBase::ObjectPoolBase(std::string poolName, bool multiAcquire, int32_t poolCapacity,
                               float poolExpireTime, ObjectPoolModule* module)
    : name(std::move(poolName)),
      allowMultiAcquire(multiAcquire),
      capacity(poolCapacity),
      expireTime(poolExpireTime),
      checkInterval(poolExpireTime),
      poolModule(module) {}

// Nothing is discarded here; a smaller capacity takes effect at the next expiry check.
void ObjectPoolBase::SetCapacity(int32_t value) {
  if (value < 0) throw std::invalid_argument("Capacity is invalid.");
  if (value == capacity) return;
  if (PoolDebugEnabled()) {
    PoolDebug(fmt::format("Object pool '{0}' capacity changed from '{1}' to '{2}'.", name, capacity, value));
  }
  capacity = value;
}

void ObjectPoolBase::SetExpireTime(float value) {
  if (value < 0) throw std::invalid_argument("ExpireTime is invalid.");
  if (value == expireTime) return;
  if (PoolDebugEnabled()) {
    PoolDebug(
        fmt::format("Object pool '{0}' expire time changed from '{1}' to '{2}'.", name, expireTime, value));
  }
  expireTime = value;
}

void ObjectPoolBase::SetCheckInterval(float value) {
  if (value < 0) throw std::invalid_argument("CheckInterval is invalid.");
  if (value == checkInterval) return;
  if (PoolDebugEnabled()) {
    PoolDebug(fmt::format("Object pool '{0}' checkinterval time changed from '{1}' to '{2}'.", name,
                          checkInterval, value));
  }
  checkInterval = value;
}

void ObjectPoolBase::Update(float unscaledDeltaSeconds) {
  checkCd += unscaledDeltaSeconds;
  // An interval of 0 checks on every update.
  if (checkCd < checkInterval) return;
  ReleaseAllExpired();
  // Time beyond the interval is dropped, not carried over: with an interval of 300, a total of
  // 300.4 starts again at 0.
  checkCd = 0.0f;
}

PoolClock::time_point ObjectPoolBase::Now() const {
  return poolModule ? poolModule->Now() : PoolClock::now();
}

PoolClock::time_point ObjectPoolBase::ExpiryCutOff() const {
  // Beyond a century nothing can be old enough; the clamp also keeps the conversion inside the clock's range.
  constexpr double kCentury = 100.0 * 365 * 24 * 3600;
  // The negated comparison also sends NaN here, where no real time stamp is early enough to
  // expire.
  if (!(expireTime < kCentury)) return PoolClock::time_point::min();
  return Now() - std::chrono::duration_cast<PoolClock::duration>(std::chrono::duration<double>(expireTime));
}

void ObjectPoolBase::LogExpired(const std::string& valueText) const {
  if (PoolDebugEnabled()) PoolDebug(fmt::format("Object pool '{0}' expire '{1}'.", name, valueText));
}

void ObjectPoolBase::Unregister() {
  // Does nothing for a pool that the registry has already let go.
  if (poolModule) poolModule->Unregister(*this);
}

}  // namespace CorvaneFramework::ObjectPool
