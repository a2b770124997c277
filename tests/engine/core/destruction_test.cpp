/*
 * Checks that destruction is deferred: Object::Destroy only records a request, and the object
 * stays usable until the end of a frame, when its hooks run and handles to it turn null. Tests
 * build objects, ask for destruction directly or from a hook, and then step the loop, without
 * which nothing is destroyed. The results are read from handles, from component counts and from
 * the log that Recorder components write to.
 */
#include <gmock/gmock.h>

#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class DestructionTest : public EngineTest {};

TEST_F(DestructionTest, HandlesStayValidUntilTheEndOfTheFrameThenTurnNull) {
  SceneObject* obj = SceneObject::Create("a");
  auto* rec = obj->AddComponent<Recorder>(&log, "a");
  Handle<SceneObject> hObj(obj);
  Handle<Recorder> hRec(rec);
  Handle<Transform> hTransform(&obj->GetTransform());
  bool seenAliveInLateUpdate = false;
  rec->onUpdate = [&](Recorder& self) { Object::Destroy(&self.Owner()); };
  // Late update follows update in the same frame, so this runs after Destroy was called and shows
  // that the handles are still alive then.
  rec->onLateUpdate = [&](Recorder&) { seenAliveInLateUpdate = hObj.IsAlive() && hRec.IsAlive(); };
  Step(2);
  EXPECT_TRUE(seenAliveInLateUpdate);
  EXPECT_TRUE(hObj == nullptr);
  EXPECT_FALSE(hRec);
  EXPECT_EQ(hTransform.Get(), nullptr);
  EXPECT_THROW(hObj->Name(), DeadObjectError);
  EXPECT_EQ(SceneObject::Find("a"), nullptr);
}

TEST_F(DestructionTest, ChildrenAreDestroyedBeforeTheirParents) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* a = SceneObject::Create("a", &root->GetTransform());
  SceneObject* a1 = SceneObject::Create("a1", &a->GetTransform());
  SceneObject* b = SceneObject::Create("b", &root->GetTransform());
  for (auto* o : {root, a, a1, b}) o->AddComponent<Recorder>(&log, o->Name());
  log.clear();
  Object::Destroy(root);
  engine_->GetLoop().SetFixedDelta(10);
  Step(1, 0.01f);
  std::vector<std::string> destroys;
  for (auto& l : log) {
    if (l.ends_with("OnDestroy")) destroys.push_back(l);
  }
  // Depth first, siblings in creation order: a1 goes before its parent a, then b, and root last.
  EXPECT_THAT(destroys, ElementsAre("a1.OnDestroy", "a.OnDestroy", "b.OnDestroy", "root.OnDestroy"));
}

TEST_F(DestructionTest, DelayedDestructionWaitsForScaledTime) {
  SceneObject* obj = SceneObject::Create("a");
  Handle<SceneObject> h(obj);
  Object::Destroy(obj, 0.5f);
  engine_->GetTime().SetScale(0.5f);
  Step(3, 0.25f);  // 0.375 s of scaled time
  EXPECT_TRUE(h.IsAlive());
  EXPECT_TRUE(obj->IsDestroyPending());
  // Steps of 0.125 s are exact in binary, so the fourth frame lands on 0.5 exactly, and a delay
  // that is just reached counts as over.
  Step(1, 0.25f);  // 0.5 s
  EXPECT_FALSE(h.IsAlive());
}

TEST_F(DestructionTest, DestroyingAComponentLeavesItsObject) {
  SceneObject* obj = SceneObject::Create("a");
  auto* keep = obj->AddComponent<Recorder>(&log, "keep");
  auto* gone = obj->AddComponent<Recorder>(&log, "gone");
  Handle<Recorder> hGone(gone);
  Object::Destroy(gone);
  Step();
  EXPECT_FALSE(hGone);
  // The object's Transform is not part of this count, so only "keep" remains.
  EXPECT_EQ(obj->ComponentCount(), 1u);
  EXPECT_EQ(obj->GetComponent<Recorder>(), keep);
  EXPECT_EQ(engine_->GetLoop().ComponentCount(), 1u);
}

TEST_F(DestructionTest, DestroyHookThatDestroysAnotherObjectTakesItInTheSameFrame) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  auto* ra = a->AddComponent<Recorder>(&log, "a");
  b->AddComponent<Recorder>(&log, "b");
  Handle<SceneObject> hb(b);
  // This request is made while destruction is already under way. The single Step below is enough
  // only if requests added by a hook are taken up in the same pass.
  ra->onDestroy = [b](Recorder&) { Object::Destroy(b); };
  Object::Destroy(a);
  Step();
  EXPECT_FALSE(hb);
}

TEST_F(DestructionTest, ReusedSlotsDoNotReviveOldHandles) {
  Handle<SceneObject> old(SceneObject::Create("old"));
  Object::Destroy(old.Get());
  Step();
  ASSERT_FALSE(old);
  std::vector<Handle<SceneObject>> fresh;
  // A hundred new objects give the freed slot ample chance to be taken again; the old handle must
  // not resolve to the newcomer.
  for (int i = 0; i < 100; ++i) fresh.emplace_back(SceneObject::Create("new"));
  EXPECT_FALSE(old);
  EXPECT_EQ(old.Get(), nullptr);
  for (auto& h : fresh) EXPECT_TRUE(h);
  // A handle whose object has died compares equal to one that was never set.
  EXPECT_TRUE(old == Handle<SceneObject>());
}

TEST_F(DestructionTest, DestroyTwiceAndDestroyNullAreHarmless) {
  SceneObject* obj = SceneObject::Create("a");
  obj->AddComponent<Recorder>(&log, "a");
  Object::Destroy(obj);
  Object::Destroy(obj);
  Object::Destroy(nullptr);
  Step();
  int destroys = 0;
  // The comparison adds 0 or 1, so a second Destroy that ran the hook again would make the sum 2.
  for (auto& l : log) destroys += l == "a.OnDestroy";
  EXPECT_EQ(destroys, 1);
}

TEST_F(DestructionTest, ComponentAddedInsideDestroyHookGoesWithTheObject) {
  SceneObject* obj = SceneObject::Create("a");
  auto* r = obj->AddComponent<Recorder>(&log, "a");
  // The owner is still usable inside the hook, but what is added here is removed with it and gets
  // no OnCreate.
  r->onDestroy = [&](Recorder& self) { self.Owner().AddComponent<Recorder>(&log, "late"); };
  Object::Destroy(obj);
  Step();
  EXPECT_EQ(engine_->GetLoop().ComponentCount(), 0u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "late.OnCreate"), 0);
}

TEST_F(DestructionTest, TransformCannotBeDestroyedAlone) {
  SceneObject* obj = SceneObject::Create("a");
  Handle<Transform> t(&obj->GetTransform());
  Object::Destroy(t.Get());
  Step();
  EXPECT_TRUE(t);
  // The request is refused with one error, and the Transform lives on with its object.
  EXPECT_EQ(Count(MessageType::kError), 1);
}

TEST_F(DestructionTest, HandleCastChecksTheType) {
  SceneObject* obj = SceneObject::Create("a");
  Handle<Component> c(obj->AddComponent<Recorder>(nullptr, "a"));
  EXPECT_TRUE(HandleCast<Recorder>(c));
  // The component is held as a plain Object first; since its dynamic type is not SceneObject, the
  // cast gives a null handle.
  EXPECT_FALSE(HandleCast<SceneObject>(Handle<Object>(c.Get())));
  EXPECT_EQ(Object::FindById(obj->Id()), obj);
}

}  // namespace
}  // namespace engine::testing
