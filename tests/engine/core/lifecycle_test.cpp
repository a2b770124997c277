#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, HooksRunInOrderAcrossTheFirstFrames) {
  std::vector<std::string> log;
  SceneObject* obj = SceneObject::Create("a");
  obj->AddComponent<Recorder>(&log, "a");
  EXPECT_THAT(log, ElementsAre("a.OnCreate", "a.OnEnable"));
  log.clear();
  Step();
  EXPECT_THAT(log, ElementsAre("a.OnStart", "a.OnUpdate", "a.OnLateUpdate"));
  log.clear();
  Object::Destroy(obj);
  EXPECT_TRUE(log.empty());
  Step();
  EXPECT_THAT(log,
              ElementsAre("a.OnFixedUpdate", "a.OnUpdate", "a.OnLateUpdate", "a.OnDisable", "a.OnDestroy"));
}

}  // namespace
}  // namespace engine::testing
