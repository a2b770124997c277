/*
 * These tests switch scenes through the registry and check what survives, what is destroyed and in
 * which order the hooks run. The fixture registers two builders: "Menu" makes a Canvas with a
 * tagged Panel below it, "Game" makes a single Board. A load runs the builder by name, and
 * recorders on the built objects write to the fixture's shared log. Outside a frame Load switches
 * at once, while LoadAsync, or a Load made inside a frame, takes effect at the next Step.
 */
#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    // The builder runs at each load of the scene, long after this constructor, so it captures the
    // fixture to reach the log.
    engine_->GetScenes().Register("Menu", [this](Scene&) {
      SceneObject* canvas = SceneObject::Create("Canvas");
      SceneObject* panel = SceneObject::Create("Panel", &canvas->GetTransform());
      panel->SetTag("panel");
      panel->AddComponent<Recorder>(&log, "menu");
    });
    engine_->GetScenes().Register(
        "Game", [this](Scene&) { SceneObject::Create("Board")->AddComponent<Recorder>(&log, "game"); });
  }
  Scenes& scenes() { return engine_->GetScenes(); }
};

TEST_F(SceneTest, AsyncLoadReplacesTheSceneAtTheNextFrameAndKeepsSurvivors) {
  ASSERT_TRUE(scenes().Load("Menu"));
  SceneObject* manager = SceneObject::Create("GameManager");
  manager->AddComponent<Recorder>(&log, "manager");
  SceneObject::KeepAcrossScenes(manager);
  // The handle turns false once its object is destroyed, so it can be tested after the switch,
  // where a raw pointer would dangle.
  Handle<SceneObject> panel(SceneObject::Find("Canvas/Panel"));
  ASSERT_TRUE(panel);
  std::vector<std::string> loaded;
  scenes().SubscribeLoaded([&](Scene& s) { loaded.push_back(s.Name()); });
  // This frame gets the OnStart calls of the menu and the manager out of the way; clearing the log
  // then leaves only the hooks of the switching frame.
  Step(1);
  log.clear();

  AsyncOperationPtr op = scenes().LoadAsync("Game");
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(scenes().Active().Name(), "Menu");
  // With a fixed step of 100 s, a 0.02 s frame adds no OnFixedUpdate entries to the log.
  engine_->GetLoop().SetFixedDelta(100);
  Step(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Failed());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(scenes().Active().Name(), "Game");
  EXPECT_THAT(loaded, ElementsAre("Game"));
  EXPECT_FALSE(panel);
  EXPECT_NE(SceneObject::Find("GameManager"), nullptr);
  EXPECT_NE(SceneObject::Find("Board"), nullptr);
  // The old scene goes first, then the new one is built and started within the same frame.
  EXPECT_THAT(
      log, ElementsAre("menu.OnDisable", "menu.OnDestroy", "game.OnCreate", "game.OnEnable", "game.OnStart",
                       "manager.OnUpdate", "game.OnUpdate", "manager.OnLateUpdate", "game.OnLateUpdate"));
}

TEST_F(SceneTest, UnregisteredNameFailsAndKeepsTheCurrentScene) {
  scenes().Load("Menu");
  // An unknown name completes the operation as failed at once, without waiting for a frame.
  AsyncOperationPtr op = scenes().LoadAsync("Nowhere");
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Failed());
  EXPECT_THAT(Texts(MessageType::kError),
              ElementsAre("Scene load failed for 'Nowhere': no scene of that name is registered"));
  Step(1);
  EXPECT_EQ(scenes().Active().Name(), "Menu");
  EXPECT_NE(SceneObject::Find("Canvas"), nullptr);
  EXPECT_FALSE(scenes().Load("Nowhere"));
}

// The operation is passed by value so that the coroutine frame holds its own copy across the wait.
// The two raw pointers must outlive the routine.
Routine AwaitLoad(AsyncOperationPtr op, std::vector<std::string>* out, Time* time) {
  co_await WaitFor(op);
  out->push_back("loaded@" + std::to_string(time->Frame()));
}

TEST_F(SceneTest, RoutineOnASurvivorCanWaitForTheLoad) {
  SceneObject* host = SceneObject::Create("Host");
  // The load replaces the active scene, so the host has to be moved out of it or its routine would
  // go with it.
  SceneObject::KeepAcrossScenes(host);
  auto* r = host->AddComponent<Recorder>(nullptr, "host");
  std::vector<std::string> steps;
  r->StartRoutine(AwaitLoad(scenes().LoadAsync("Game"), &steps, &engine_->GetTime()));
  Step(2);
  // The routine resumes in frame 1, the same frame that finishes the load, and the second frame
  // adds nothing.
  EXPECT_THAT(steps, ElementsAre("loaded@1"));
}

TEST_F(SceneTest, LoadFromInsideAFrameWaitsForTheNextOne) {
  scenes().Load("Menu");
  auto* r = SceneObject::Create("Trigger")->AddComponent<Recorder>(nullptr, "trigger");
  Handle<Recorder> alive(r);
  r->onUpdate = [this](Recorder&) { scenes().Load("Game"); };
  Step(1);
  // The component asking for the load finished its frame; the switch happens at the next one.
  EXPECT_TRUE(alive);
  EXPECT_EQ(scenes().Active().Name(), "Menu");
  Step(1);
  EXPECT_FALSE(alive);
  EXPECT_EQ(scenes().Active().Name(), "Game");
}

TEST_F(SceneTest, FindByPathNameAndTag) {
  scenes().Load("Menu");
  SceneObject* canvas = SceneObject::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  // A bare name matches an object at any depth, while a name with slashes is followed from a root,
  // so the reversed path below finds nothing.
  EXPECT_EQ(SceneObject::Find("Panel"), &canvas->GetTransform().Find("Panel")->Owner());
  EXPECT_EQ(SceneObject::Find("/Canvas/Panel"), SceneObject::Find("Panel"));
  EXPECT_EQ(SceneObject::FindWithTag("panel"), SceneObject::Find("Panel"));
  EXPECT_EQ(SceneObject::Find("Canvas/Missing"), nullptr);
  EXPECT_EQ(SceneObject::Find("Panel/Canvas"), nullptr);
  SceneObject::Find("Panel")->SetActive(false);
  // Inactive objects are not found by name, but a transform still finds them by path.
  EXPECT_EQ(SceneObject::Find("Panel"), nullptr);
  EXPECT_EQ(SceneObject::FindWithTag("panel"), nullptr);
  EXPECT_NE(canvas->GetTransform().Find("Panel"), nullptr);
  EXPECT_EQ(scenes().Active().RootCount(), 1u);
}

TEST_F(SceneTest, KeepingAChildKeepsItsWholeHierarchy) {
  scenes().Load("Menu");
  SceneObject* panel = SceneObject::Find("Panel");
  SceneObject::KeepAcrossScenes(panel);
  // The kept Panel takes its root along: Canvas moves to the survivors' scene and the path to
  // Panel still resolves.
  scenes().Load("Game");
  EXPECT_NE(SceneObject::Find("Canvas/Panel"), nullptr);
  EXPECT_EQ(SceneObject::Find("Canvas")->GetScene(), &scenes().Survivors());
}

}  // namespace
}  // namespace engine::testing
