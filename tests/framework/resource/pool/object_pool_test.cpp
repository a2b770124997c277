/*
 * Pins down the behaviour of the object pools and of the module that creates and registers them.
 * Pools come in two shapes, a list of interchangeable objects and a map with one object per key,
 * and each shape exists for single or shared use. Objects enter by Put, go out by Acquire and come
 * back by Return; expiry or destruction ends them. The fixture's clock moves only through Advance,
 * so ages are exact, while Item's counters show what a pool did to each object.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/log/log.h"
#include "tests/framework/network/socket/log_capture.h"
#include "tests/framework/resource/pool/pool_fixture.h"
#include "tests/support/error_message.h"

namespace pool_test {
namespace {

using corvane_test::MessageOf;

TEST_F(PoolTest, SingleAcquireHandsAnObjectToOneUserAtATime) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("single");
  EXPECT_FALSE(pool->AllowMultiAcquire());
  EXPECT_EQ(pool->Capacity(), ObjectPoolModule::DefaultCapacity);
  EXPECT_EQ(pool->ExpireTime(), 300.0f);
  EXPECT_EQ(pool->CheckInterval(), 300.0f);
  EXPECT_EQ(pool->ObjectType(), typeid(ItemPtr));
  EXPECT_EQ(pool->Acquire(), nullptr);

  auto a = std::make_shared<Item>("a");
  pool->Put(a);
  EXPECT_EQ(a->resets, 1);  // made idle on the way in
  EXPECT_EQ(pool->Count(), 1);
  EXPECT_EQ(pool->Acquire(), a);
  // In this pool Count covers idle objects only, so handing out the last one gives 0 and the next
  // Acquire finds null.
  EXPECT_EQ(pool->Count(), 0);
  EXPECT_EQ(pool->Acquire(), nullptr);

  pool->Return(a);
  EXPECT_EQ(a->resets, 2);
  EXPECT_EQ(pool->Count(), 1);
  auto b = std::make_shared<Item>("b");
  // `b` was never Put; Return accepts it all the same and appends it as a new idle object.
  pool->Return(b);
  EXPECT_EQ(pool->Acquire(), a);  // the emptied slot was reused, in order
  EXPECT_EQ(pool->Acquire(), b);

  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { pool->Put(nullptr); }), "object can'object be null");
}

// Holders are counted: two Acquires need two Returns before the object is reset. Unlike the
// single-use pool, Put does not reset it.
TEST_F(PoolTest, MultiAcquireSharesTheFirstObjectAndResetsItWhenTheLastHolderReturns) {
  auto pool = module.CreateMultiArquireObjectPool<ItemPtr>("multi");
  auto a = std::make_shared<Item>();
  pool->Put(a);
  EXPECT_EQ(a->resets, 0);
  EXPECT_EQ(pool->Acquire(), a);
  EXPECT_EQ(pool->Acquire(), a);
  pool->Return(a);
  EXPECT_EQ(a->resets, 0);
  pool->Return(a);
  EXPECT_EQ(a->resets, 1);
  pool->Return(a);  // not held by anyone: ignored rather than counted below idle
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(pool->Acquire(), a);  // still idle and there
}

TEST_F(PoolTest, KeyValuePoolsKeepOneObjectPerKey) {
  auto single = module.CreateSingleArquireObjectPool<std::string, ItemPtr>("kv");
  auto a = std::make_shared<Item>("a");
  single->Put("k", a);
  // The key is taken, so this object is dropped and `a` stays.
  single->Put("k", std::make_shared<Item>("b"));
  EXPECT_EQ(single->Count(), 1);
  EXPECT_EQ(single->Acquire("k"), a);
  EXPECT_EQ(single->Acquire("k"), nullptr);  // in use
  // An unknown key and a key in use look the same to the caller: both give null.
  EXPECT_EQ(single->Acquire("other"), nullptr);
  single->Return("k");
  EXPECT_EQ(a->resets, 1);
  single->Return("k");  // not in use any more: ignored
  EXPECT_EQ(single->Acquire("k"), a);
  EXPECT_EQ(single->Acquire("k"), nullptr);

  auto multi = module.CreateMultiArquireObjectPool<int, ItemPtr>("kv-multi");
  multi->Put(1, a);
  EXPECT_EQ(multi->Acquire(1), a);
  EXPECT_EQ(multi->Acquire(1), a);

  // The calls without a key are part of the interface, but a key-value pool refuses them. The
  // unary plus turns each lambda into a plain function pointer, giving the list one common type.
  for (auto* call : {+[](IKeyValueObjectPool<int, ItemPtr>& p) { p.Put(std::make_shared<Item>()); },
                     +[](IKeyValueObjectPool<int, ItemPtr>& p) { p.Acquire(); },
                     +[](IKeyValueObjectPool<int, ItemPtr>& p) { p.Return(nullptr); }}) {
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { call(*multi); }), "not support this operation");
  }
  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { multi->Put(2, nullptr); }), "object can'object be null");
}

// Five objects against a capacity of 2 leave a surplus of 3, so i0 to i2 go and i3 and i4 stay,
// although all five are equally old.
TEST_F(PoolTest, OnlyTheSurplusAboveCapacityExpiresInSlotOrder) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("expiry");
  pool->SetCapacity(2);
  pool->SetExpireTime(1.0f);
  std::vector<ItemPtr> items;
  for (int i = 0; i < 5; ++i) {
    items.push_back(std::make_shared<Item>("i" + std::to_string(i)));
    pool->Put(items.back());
  }
  Advance(0.5);
  pool->ReleaseAllExpired();
  EXPECT_EQ(pool->Count(), 5);  // nothing old enough yet

  // The ages are now 0.5 + 0.6 = 1.1 s, past the 1 s limit.
  Advance(0.6);
  pool->ReleaseAllExpired();
  EXPECT_EQ(pool->Count(), 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i]->destroys, i < 3 ? 1 : 0) << i;
  EXPECT_EQ(pool->Acquire(), items[3]);
  EXPECT_EQ(pool->Acquire(), items[4]);
}

TEST_F(PoolTest, RecentlyTouchedObjectsAndObjectsInUseDoNotExpire) {
  auto pool = module.CreateMultiArquireObjectPool<ItemPtr>("touched");
  // With capacity 0 both objects are surplus, so being in use is what saves `held`.
  pool->SetCapacity(0);
  pool->SetExpireTime(1.0f);
  auto held = std::make_shared<Item>("held");
  auto idle = std::make_shared<Item>("idle");
  pool->Put(held);
  pool->Put(idle);
  EXPECT_EQ(pool->Acquire(), held);
  Advance(2);
  pool->ReleaseAllExpired();
  EXPECT_EQ(held->destroys, 0);
  EXPECT_EQ(idle->destroys, 1);
}

// The same three items sit in both pools, so `destroys` adds up over the two. Items 1 and 2 reach
// 2; item 0 reaches 1 because the key-value pool has it in use.
TEST_F(PoolTest, DefaultCapacityNeverExpiresButReleaseAllUnusedTakesEveryIdleObject) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("defaults");
  auto kv = module.CreateSingleArquireObjectPool<int, ItemPtr>("kv-defaults");
  std::vector<ItemPtr> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(std::make_shared<Item>());
    pool->Put(items.back());
    kv->Put(i, items.back());
  }
  kv->Acquire(0);
  Advance(100000);
  // Every item is far past its 300 s, but the default capacity is the largest int, so there is no
  // surplus to expire.
  module.ReleaseExpiredObjects();
  // Now all three are surplus and the expire time alone keeps them.
  pool->SetCapacity(0);
  pool->SetExpireTime(3.0e38f);  // longer than the clock can count back: nothing is old enough
  pool->ReleaseAllExpired();
  for (auto& item : items) EXPECT_EQ(item->destroys, 0);

  module.ReleaseAllUnused();
  EXPECT_EQ(pool->Count(), 0);
  // A key-value pool also counts slots in use, unlike the single-use list pool.
  EXPECT_EQ(kv->Count(), 1);  // key 0 is in use
  EXPECT_EQ(items[0]->destroys, 1);
  EXPECT_EQ(items[1]->destroys, 2);
  EXPECT_EQ(items[2]->destroys, 2);
}

// The item is 5 s old before the first Update, so only the interval holds it back: 0.3 s is short
// of 0.5 s, 0.6 s is not. Advancing the clock does not trigger a check by itself.
TEST_F(PoolTest, TheCheckRunsOnceItsIntervalOfFrameTimeHasPassed) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("interval");
  pool->SetCapacity(0);
  pool->SetExpireTime(1.0f);
  pool->SetCheckInterval(0.5f);
  auto item = std::make_shared<Item>();
  pool->Put(item);
  Advance(5);
  module.Update(0.3f);
  EXPECT_EQ(item->destroys, 0);
  module.Update(0.3f);
  EXPECT_EQ(item->destroys, 1);
  EXPECT_EQ(pool->Count(), 0);
}

// Destroy runs in the middle of the release and calls Put on the pool being swept, so the sweep
// has to survive its slots changing. "fresh" enters with age 0 and outlives the same pass, which
// leaves a count of 1.
TEST_F(PoolTest, DestroyingAnObjectMayPutAnotherIntoTheSamePool) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("reentrant");
  pool->SetCapacity(0);
  pool->SetExpireTime(1.0f);
  struct Refill : Item {
    std::shared_ptr<IObjectPool<ItemPtr>> into;
    void Destroy() override {
      Item::Destroy();
      into->Put(std::make_shared<Item>("fresh"));
    }
  };
  auto refill = std::make_shared<Refill>();
  // From the Put below until the release, pool and item own each other; an item still pooled at
  // the end would keep both alive.
  refill->into = pool;
  pool->Put(refill);
  Advance(2);
  pool->ReleaseAllExpired();
  EXPECT_EQ(refill->destroys, 1);
  EXPECT_EQ(pool->Count(), 1);
  refill->into.reset();
}

// A rejected value throws before it is stored: the first change logged below still starts from the
// default.
TEST_F(PoolTest, SettingsRejectNegativesAndLogChanges) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("settings");
  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { pool->SetCapacity(-1); }), "Capacity is invalid.");
  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { pool->SetExpireTime(-1); }), "ExpireTime is invalid.");
  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { pool->SetCheckInterval(-0.5f); }),
            "CheckInterval is invalid.");

  // Capture starts after the rejected calls, so the expected list covers only what follows.
  corvane_test::LogCapture log(CorvaneFramework::Log::DEBUG);
  pool->SetCapacity(ObjectPoolModule::DefaultCapacity);  // unchanged: nothing logged
  pool->SetCapacity(2);
  pool->SetExpireTime(1.5f);
  pool->SetCheckInterval(3);
  // Repeating a value logs nothing, hence a single interval line below.
  pool->SetCheckInterval(3);
  pool->Put(std::make_shared<Item>("gone"));
  // Releasing an unused object is logged with the word "expire" too, whatever its age.
  pool->ReleaseAllUnused();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "DEBUG Object pool 'settings' capacity changed from '2147483647' to '2'.",
                             "DEBUG Object pool 'settings' expire time changed from '300' to '1.5'.",
                             "DEBUG Object pool 'settings' checkinterval time changed from '300' to '3'.",
                             "DEBUG Object pool 'settings' expire 'gone'.",
                         }));
}

// A name is unique across all shapes and element types. Looking up an absent name gives null, but
// a known name asked for with another shape or type throws bad_cast.
TEST_F(PoolTest, TheRegistryKnowsPoolsByNameAndShape) {
  auto list = module.CreateSingleArquireObjectPool<ItemPtr>("same");
  EXPECT_EQ(MessageOf<std::runtime_error>([&] { module.CreateMultiArquireObjectPool<ItemPtr>("same"); }),
            "Already exist object pool 'same'.");
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_THROW((module.CreateSingleArquireObjectPool<int, ItemPtr>("same")), std::runtime_error);
  auto kv = module.CreateSingleArquireObjectPool<int, ItemPtr>("kv");

  EXPECT_EQ(module.Count(), 2);
  EXPECT_TRUE(module.HasObjectPool("same"));
  EXPECT_EQ(module.GetObjectPool<ItemPtr>("same"), list);
  EXPECT_EQ(module.GetObjectPool<ItemPtr>("missing"), nullptr);
  EXPECT_THROW(module.GetObjectPool<ItemPtr>("kv"), std::bad_cast);
  EXPECT_THROW((module.GetObjectPool<int, ItemPtr>("same")), std::bad_cast);
  EXPECT_THROW(module.GetObjectPool<std::shared_ptr<int>>("same"), std::bad_cast);
  EXPECT_EQ(module.GetAllObjectPools().size(), 2u);

  EXPECT_EQ(
      MessageOf<std::invalid_argument>([&] { module.DestroyObjectPool(std::shared_ptr<ObjectPoolBase>()); }),
      "Object pool is invalid.");
  // Removal only unregisters; `kv` still holds the old pool, so it can be destroyed later, after
  // its name has been taken again.
  module.RemoveObjectPool("kv");
  EXPECT_FALSE(module.HasObjectPool("kv"));
  auto newer = module.CreateSingleArquireObjectPool<int, ItemPtr>("kv");
  kv->Destroy();  // a pool that left the registry does not unregister its successor
  EXPECT_TRUE(module.HasObjectPool("kv"));
  (void)newer;
}

TEST_F(PoolTest, DestroyDiscardsEveryHeldObjectAndUnregisters) {
  auto pool = module.CreateSingleArquireObjectPool<ItemPtr>("list");
  auto kv = module.CreateSingleArquireObjectPool<int, ItemPtr>("kv");
  auto idle = std::make_shared<Item>();
  auto inUse = std::make_shared<Item>();
  pool->Put(idle);
  kv->Put(1, inUse);
  // Key 1 is now in use, which would protect it from ReleaseAllUnused but does not protect it from
  // Destroy.
  kv->Acquire(1);
  module.DestroyObjectPool(pool);
  EXPECT_EQ(idle->destroys, 1);
  EXPECT_FALSE(module.HasObjectPool("list"));
  // The test's own pointer keeps the destroyed pool readable.
  EXPECT_EQ(pool->Count(), 0);

  module.Destroy();
  EXPECT_EQ(inUse->destroys, 1);  // key-value pools discard every slot
  EXPECT_EQ(module.Count(), 0);
}

// Only the pool's pointer leaves the block, and the module ends there. Put, Count and the
// unregistering in Destroy must therefore cope with a registry that is gone.
TEST(PoolRegistryLifetime, PoolsOutlivingTheirRegistryStillWork) {
  std::shared_ptr<IObjectPool<std::shared_ptr<Item>>> pool;
  {
    ObjectPoolModule module;
    pool = module.CreateSingleArquireObjectPool<std::shared_ptr<Item>>("orphan");
  }
  pool->Put(std::make_shared<Item>());
  EXPECT_EQ(pool->Count(), 1);
  EXPECT_NO_THROW(pool->Destroy());
}

}  // namespace
}  // namespace pool_test
