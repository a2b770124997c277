#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/resource/pool/ipoolable.h"
#include "framework/resource/pool/object_pool_module.h"

namespace pool_test {

using namespace CorvaneFramework::ObjectPool;

// A pooled object that records what its pool did to it.
struct Item : IPoolable {
  explicit Item(std::string n = "item") : name(std::move(n)) {}
  void Reset() override { ++resets; }
  void Destroy() override { ++destroys; }
  std::string ToString() const { return name; }
  std::string name;
  int resets = 0;
  int destroys = 0;
};
using ItemPtr = std::shared_ptr<Item>;

// A registry whose wall clock only moves when the test moves it.
class PoolTest : public ::testing::Test {
 protected:
  PoolTest() {
    module.SetClock([this] { return now; });
  }
  void Advance(double seconds) {
    now += std::chrono::duration_cast<PoolClock::duration>(std::chrono::duration<double>(seconds));
  }

  PoolClock::time_point now = PoolClock::time_point(std::chrono::hours(24 * 365 * 50));
  ObjectPoolModule module;
};

}  // namespace pool_test
