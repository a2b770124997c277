/*
 * Runs the pool manager inside a real engine to show that engine frames drive its module's expiry
 * checks and that removing the manager destroys what its pools hold. Two clocks are involved: an
 * object's age comes from the clock the test sets on the module, while the interval between checks
 * adds up from frame steps. Each test gets a fresh engine and an emptied manager registry.
 */
#include "framework/resource/pool/manager/object_pool_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "tests/framework/resource/pool/pool_fixture.h"
#include "tests/support/temp_dir.h"

namespace pool_test {
namespace {

using CorvaneFramework::CorvaneAppFacade;
using CorvaneFramework::Facade;
using CorvaneFramework::ManagerName;
using CorvaneFramework::ObjectPoolManager;

class ObjectPoolManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig config;
    config.paths = {root_ / "data", root_ / "data", root_ / "persistent"};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
    // The registry is reached through static calls rather than owned by the fixture, so it is
    // emptied before and after each test.
    Facade::ClearManagers();
    engine::SceneObject::Create("GameManager");
    manager_ = CorvaneAppFacade::Instance().AddManager<ObjectPoolManager>(ManagerName::ObjectPool);
  }
  void TearDown() override {
    engine_.reset();
    Facade::ClearManagers();
  }
  void Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }

  corvane_test::TempDir root_{"pool-manager"};
  std::unique_ptr<engine::Engine> engine_;
  ObjectPoolManager* manager_ = nullptr;
};

TEST_F(ObjectPoolManagerTest, ChecksPoolsOnRealFrameTimeAndDestroysThemWithItself) {
  ASSERT_NE(manager_, nullptr);
  ASSERT_NE(manager_->ObjectPoolModule(), nullptr);
  auto* module = manager_->ObjectPoolModule();
  auto now = PoolClock::now();
  // The clock reads the local `now` by reference, so adding to `now` ages the pooled objects
  // without waiting.
  module->SetClock([&now] { return now; });
  auto pool = module->CreateSingleArquireObjectPool<ItemPtr>("frames");
  pool->SetCapacity(0);
  pool->SetExpireTime(1.0f);
  pool->SetCheckInterval(0.5f);
  auto first = std::make_shared<Item>();
  pool->Put(first);
  now += std::chrono::seconds(2);

  engine_->GetTime().SetScale(0);  // paused game time does not stop the checks
  // Four steps make 0.4 s, short of the 0.5 s interval, so the object stays although it is 2 s old
  // and expires after 1 s. Two more make 0.6 s and the check runs.
  Step(4, 0.1f);
  EXPECT_EQ(first->destroys, 0);
  Step(2, 0.1f);
  EXPECT_EQ(first->destroys, 1);

  auto second = std::make_shared<Item>();
  // This object has age 0, so its destruction below comes from the manager's removal and not from
  // expiry.
  pool->Put(second);
  CorvaneAppFacade::Instance().RemoveManager(ManagerName::ObjectPool);
  Step(1, 0.016f);
  EXPECT_EQ(second->destroys, 1);
  EXPECT_EQ(CorvaneAppFacade::Instance().GetManager<ObjectPoolManager>(ManagerName::ObjectPool), nullptr);
}

}  // namespace
}  // namespace pool_test
