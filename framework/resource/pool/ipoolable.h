#pragma once

namespace CorvaneFramework::ObjectPool {

// An object that takes part in its pool's life cycle: reset when it goes back idle, destroyed when the
// pool discards it.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void Reset() = 0;
  virtual void Destroy() = 0;
};

}  // namespace CorvaneFramework::ObjectPool

namespace CorvaneFramework {
using ObjectPool::IPoolable;
}  // namespace CorvaneFramework
