/*
 * Pins down when component hooks run: creation and enabling happen inside the call that attaches
 * or activates, while start and the updates wait for the loop. The tests change state through
 * SetActive, SetEnabled, SetParent or Destroy, step the loop where needed, and compare the shared
 * log with an exact sequence. The log is often cleared between steps so that an expectation covers
 * just one change. Messages by name, application events, component lookup and the nesting of whole
 * engines are checked as well.
 */
#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, HooksRunInOrderFromAttachToDestroy) {
  SceneObject* obj = SceneObject::Create("a");
  obj->AddComponent<Recorder>(&log, "a");
  // Creation and enabling happen inside AddComponent; start waits for the loop.
  EXPECT_THAT(log, ElementsAre("a.OnCreate", "a.OnEnable"));
  log.clear();
  Step();
  // Not started before this frame's fixed step, so the first fixed update comes a frame later.
  EXPECT_THAT(log, ElementsAre("a.OnStart", "a.OnUpdate", "a.OnLateUpdate"));
  log.clear();
  Step();
  EXPECT_THAT(log, ElementsAre("a.OnFixedUpdate", "a.OnUpdate", "a.OnLateUpdate"));
  log.clear();
  Object::Destroy(obj);
  // Destroy itself runs no hook; the object still gets one complete frame before OnDisable and
  // OnDestroy.
  EXPECT_THAT(log, IsEmpty());
  Step();
  EXPECT_THAT(log,
              ElementsAre("a.OnFixedUpdate", "a.OnUpdate", "a.OnLateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, UpdatesFollowCreationOrderNotObjectOrder) {
  SceneObject* first = SceneObject::Create("first");
  SceneObject* second = SceneObject::Create("second");
  second->AddComponent<Recorder>(&log, "s1");
  first->AddComponent<Recorder>(&log, "f1");
  second->AddComponent<Recorder>(&log, "s2");
  // This first frame takes the starts out of the way, so the next one shows the regular phases
  // only.
  Step();
  log.clear();
  Step();
  // A phase finishes for all three components before the next phase begins. Within a phase the
  // order is that of attachment, s1, f1, s2, although "first" was created before "second".
  EXPECT_THAT(log, ElementsAre("s1.OnFixedUpdate", "f1.OnFixedUpdate", "s2.OnFixedUpdate", "s1.OnUpdate",
                               "f1.OnUpdate", "s2.OnUpdate", "s1.OnLateUpdate", "f1.OnLateUpdate",
                               "s2.OnLateUpdate"));
}

TEST_F(LifecycleTest, ComponentAddedDuringAnUpdateStartsNextFrame) {
  SceneObject* obj = SceneObject::Create("a");
  auto* a = obj->AddComponent<Recorder>(&log, "a");
  bool added = false;
  a->onUpdate = [&](Recorder& self) {
    // The hook runs again in the second frame; without this guard it would attach another
    // component then.
    if (added) return;
    added = true;
    self.Owner().AddComponent<Recorder>(&log, "b");
  };
  log.clear();
  Step();
  // The new component is created and enabled inside a's update, yet it gets no start, update or
  // late update in this frame.
  EXPECT_THAT(log, ElementsAre("a.OnStart", "a.OnUpdate", "b.OnCreate", "b.OnEnable", "a.OnLateUpdate"));
  log.clear();
  Step(1, 0.01f);  // no fixed step this frame
  // The start phase comes before the updates, so b starts ahead of a's update although it was
  // attached later.
  EXPECT_THAT(log, ElementsAre("b.OnStart", "a.OnUpdate", "b.OnUpdate", "a.OnLateUpdate", "b.OnLateUpdate"));
}

TEST_F(LifecycleTest, ObjectDeactivatedMidFrameMissesTheRestOfTheFrame) {
  engine_->GetLoop().SetFixedDelta(10);  // keeps fixed steps out of the log
  SceneObject* objA = SceneObject::Create("a");
  SceneObject* objB = SceneObject::Create("b");
  auto* a = objA->AddComponent<Recorder>(&log, "a");
  objB->AddComponent<Recorder>(&log, "b");
  Step(1, 0.01f);
  log.clear();
  // Component a is attached first and so updates first; b is switched off before its own turn
  // comes and loses both its update and its late update.
  a->onUpdate = [&](Recorder&) { objB->SetActive(false); };
  Step(1, 0.01f);
  EXPECT_THAT(log, ElementsAre("a.OnUpdate", "b.OnDisable", "a.OnLateUpdate"));
  log.clear();
  a->onUpdate = [&](Recorder&) { objB->SetActive(true); };
  Step(1, 0.01f);
  // Back on: enabled again (no second creation or start) and updated in the same frame, after a.
  EXPECT_THAT(log, ElementsAre("a.OnUpdate", "b.OnEnable", "b.OnUpdate", "a.OnLateUpdate", "b.OnLateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilFirstActivation) {
  SceneObject* parent = SceneObject::Create("parent");
  // Switched off before the child exists, so the child is inactive through its parent while its
  // own flag stays true.
  parent->SetActive(false);
  SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
  auto* c = child->AddComponent<Recorder>(&log, "c");
  EXPECT_FALSE(child->IsActiveInHierarchy());
  EXPECT_TRUE(child->IsActiveSelf());
  Step();
  EXPECT_THAT(log, IsEmpty());
  EXPECT_FALSE(c->HasCreated());
  parent->SetActive(true);
  // Both hooks run inside SetActive, before any further Step; the start still waits for the loop.
  EXPECT_THAT(log, ElementsAre("c.OnCreate", "c.OnEnable"));
  log.clear();
  Step(1, 0.01f);
  EXPECT_THAT(log, ElementsAre("c.OnStart", "c.OnUpdate", "c.OnLateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotStartedUntilEnabled) {
  SceneObject* obj = SceneObject::Create("a");
  // Built by hand so that it can be disabled before it is attached. AddComponent would create and
  // enable it in one go.
  auto owned = std::make_unique<Recorder>(&log, "a");
  owned->SetEnabled(false);
  auto* a = static_cast<Recorder*>(obj->AttachComponent(std::move(owned)));
  // Creation depends on the object being active, not on the component being enabled, so OnCreate
  // runs and OnEnable does not.
  EXPECT_THAT(log, ElementsAre("a.OnCreate"));
  Step(2, 0.01f);
  EXPECT_THAT(log, ElementsAre("a.OnCreate"));
  log.clear();
  a->SetEnabled(true);
  EXPECT_THAT(log, ElementsAre("a.OnEnable"));
  a->SetEnabled(false);
  a->SetEnabled(true);
  log.clear();
  Step(1, 0.01f);
  // Toggled twice before the start phase: still one start.
  EXPECT_THAT(log, ElementsAre("a.OnStart", "a.OnUpdate", "a.OnLateUpdate"));
}

TEST_F(LifecycleTest, EnableAndDisableAlternateWhenHooksToggleState) {
  SceneObject* obj = SceneObject::Create("a");
  auto* a = obj->AddComponent<Recorder>(&log, "a");
  // Deactivating from inside OnEnable must still end in a disabled state with one OnDisable.
  a->onEnable = [&](Recorder& self) { self.Owner().SetActive(false); };
  // The component was already enabled when it was added, before the hook above was set. Switching
  // the object off first makes the next activation run OnEnable again.
  obj->SetActive(false);
  log.clear();
  // The activation runs OnEnable, whose hook deactivates the object again before this call
  // returns. The log must still pair one enable with one disable.
  obj->SetActive(true);
  EXPECT_THAT(log, ElementsAre("a.OnEnable", "a.OnDisable"));
  EXPECT_FALSE(obj->IsActiveInHierarchy());
  EXPECT_FALSE(a->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtreeOnce) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* mid = SceneObject::Create("mid", &root->GetTransform());
  SceneObject* leaf = SceneObject::Create("leaf", &mid->GetTransform());
  root->AddComponent<Recorder>(&log, "root");
  mid->AddComponent<Recorder>(&log, "mid");
  leaf->AddComponent<Recorder>(&log, "leaf");
  // The leaf is off through its own flag, so switching the root off and on again must not run any
  // hook on it.
  leaf->SetActive(false);
  log.clear();
  root->SetActive(false);
  // The walk goes from parent to child, the reverse of the order in which objects are destroyed.
  EXPECT_THAT(log, ElementsAre("root.OnDisable", "mid.OnDisable"));
  log.clear();
  root->SetActive(true);
  EXPECT_THAT(log, ElementsAre("root.OnEnable", "mid.OnEnable"));
  EXPECT_FALSE(leaf->IsActiveInHierarchy());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
  SceneObject* off = SceneObject::Create("off");
  off->SetActive(false);
  SceneObject* obj = SceneObject::Create("obj");
  obj->AddComponent<Recorder>(&log, "obj");
  log.clear();
  // Changing the parent re-evaluates the active state at once, so the hook has run by the time the
  // call returns.
  obj->GetTransform().SetParent(&off->GetTransform());
  EXPECT_THAT(log, ElementsAre("obj.OnDisable"));
  EXPECT_FALSE(obj->IsActiveInHierarchy());
  log.clear();
  // A null parent puts the object back at the top level, where only its own flag counts, and that
  // was never cleared.
  obj->GetTransform().SetParent(nullptr);
  EXPECT_THAT(log, ElementsAre("obj.OnEnable"));
}

TEST_F(LifecycleTest, MessagesByNameReachComponentsThatTakeThem) {
  SceneObject* obj = SceneObject::Create("GameManager");
  auto* taker = obj->AddComponent<MessageTaker>();
  // The return value tells whether a component took the message, and the text arrives unchanged as
  // the argument.
  EXPECT_TRUE(obj->SendMessage("HandleNativeMessage", std::string("{\"action\":1}")));
  EXPECT_THAT(taker->got, ElementsAre("{\"action\":1}"));
  EXPECT_FALSE(obj->SendMessage("Other", {}, MessageMode::kDontRequireReceiver));
  EXPECT_EQ(Count(MessageType::kError), 0);
  // The default mode expects a receiver, so an unknown name now logs an error, unlike the call
  // above.
  EXPECT_FALSE(obj->SendMessage("Other"));
  EXPECT_EQ(Count(MessageType::kError), 1);
  obj->SetActive(false);
  // An inactive object takes no messages, even for a name its component handles; the size below
  // stays at 1.
  EXPECT_FALSE(obj->SendMessage("HandleNativeMessage", std::string("x"), MessageMode::kDontRequireReceiver));
  EXPECT_EQ(taker->got.size(), 1u);
}

// Logs application events as plain words. It also throws from OnCreate when its owner is named
// "bad", which lets the same class serve the test of failing creation.
class AppEvents : public Component {
 public:
  explicit AppEvents(std::vector<std::string>* log) : log_(log) {}

 protected:
  void OnCreate() override {
    if (Owner().Name() == "bad") throw std::runtime_error("create broke");
  }
  void OnApplicationPause(bool paused) override { log_->push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { log_->push_back(focused ? "focus" : "blur"); }
  void OnApplicationQuit() override { log_->push_back("quit"); }
  void OnDestroy() override { log_->push_back("destroy"); }

 private:
  // Not owned. The vector must outlive the component, because OnDestroy still writes through it.
  std::vector<std::string>* log_;
};

TEST_F(LifecycleTest, ApplicationEventsReachComponentsAndQuitComesBeforeDestroy) {
  SceneObject::Create("a")->AddComponent<AppEvents>(&log);
  // The test runs no frame before this, so the events also reach components that have not started.
  engine_->RaisePause(true);
  engine_->RaiseFocus(false);
  // Shutdown sends the quit event to the components while they still exist and only then destroys
  // them.
  engine_->Shutdown();
  EXPECT_THAT(log, ElementsAre("pause", "blur", "quit", "destroy"));
  engine_->Shutdown();  // twice: nothing more
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(LifecycleTest, ExceptionInCreationIsReportedAndTheComponentStaysAttached) {
  SceneObject* obj = SceneObject::Create("bad");
  auto* c = obj->AddComponent<AppEvents>(&log);
  // The exception does not leave AddComponent: it is caught and reported, and the returned pointer
  // is the attached component.
  EXPECT_EQ(obj->GetComponent<AppEvents>(), c);
  EXPECT_THAT(Texts(MessageType::kException), ElementsAre("create broke"));
  EXPECT_TRUE(c->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, BroadcastReachesActiveDescendants) {
  SceneObject* root = SceneObject::Create("GameManager");
  SceneObject* on = SceneObject::Create("on", &root->GetTransform());
  SceneObject* off = SceneObject::Create("off", &root->GetTransform());
  auto* a = on->AddComponent<MessageTaker>();
  auto* b = off->AddComponent<MessageTaker>();
  off->SetActive(false);
  // The root has no taker of its own; true comes from the active child, while the inactive one is
  // passed over.
  EXPECT_TRUE(root->BroadcastMessage("HandleNativeMessage", std::string("x")));
  EXPECT_EQ(a->got.size(), 1u);
  EXPECT_TRUE(b->got.empty());
  // SendMessage looks at the object itself and not at its children, so the same name finds nobody
  // here.
  EXPECT_FALSE(root->SendMessage("HandleNativeMessage", std::string("y"), MessageMode::kDontRequireReceiver));
}

TEST_F(LifecycleTest, GetComponentFindsByDynamicType) {
  SceneObject* obj = SceneObject::Create("a");
  obj->AddComponent<MessageTaker>();
  auto* r = obj->AddComponent<Recorder>(nullptr, "r");
  EXPECT_EQ(obj->GetComponent<Recorder>(), r);
  // Lookup by the base class finds the two added components; the object's Transform is not among
  // them.
  EXPECT_EQ(obj->GetComponents<Component>().size(), 2u);
  SceneObject* child = SceneObject::Create("child", &obj->GetTransform());
  // The child has no Recorder, so the search climbs to its parent.
  EXPECT_EQ(child->GetComponentInParent<Recorder>(), r);
  // The search begins with the object itself, which is where the Recorder sits.
  EXPECT_EQ(obj->GetComponentInChildren<Recorder>(), r);
  EXPECT_EQ(child->GetComponent<Recorder>(), nullptr);
}

}  // namespace
}  // namespace engine::testing

namespace engine {
namespace {

TEST(EngineCurrentTest, NestedEnginesComeBackInAnyOrder) {
  EngineConfig c;
  c.paths = {};
  c.persistentSettings = false;
  // Holds only if earlier tests in this process have left no engine behind.
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
  auto a = std::make_unique<Engine>(c);
  auto b = std::make_unique<Engine>(c);
  EXPECT_EQ(&Engine::Current(), b.get());
  // The older engine goes first, and b stays current because it was created last.
  a.reset();  // out of order
  EXPECT_EQ(&Engine::Current(), b.get());
  b.reset();
  // With b gone too, there is no fallback to the engine that was destroyed earlier.
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
  // Current throws where CurrentOrNull gives null, so code that may run without an engine needs
  // the latter.
  EXPECT_THROW(Engine::Current(), std::logic_error);
}

}  // namespace
}  // namespace engine
