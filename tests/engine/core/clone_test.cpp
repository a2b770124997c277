/*
 * Clones scene objects and checks what the copy shares with its template and what it gets anew.
 * Cloning duplicates the object, its children and those components that offer a Clone hook, then
 * lets components redirect references through a CloneMap. The shared log shows when lifecycle
 * calls happen, so tests that care about the copy's calls must account for those the template
 * already made.
 */
#include <gmock/gmock.h>

#include "engine/core/clone_map.h"
#include "engine/core/handle.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Points at another object; the copy must point into the copied subtree.
class Pointer : public Component {
 public:
  Handle<SceneObject> target;
  int value = 0;

 protected:
  // The duplicate starts with the same target as the original; RemapReferences is what moves it
  // into the copied subtree.
  std::unique_ptr<Component> Clone() const override { return CloneAs<Pointer>(); }
  // An object inside the cloned subtree maps to its copy, and one outside maps to itself, so this
  // can be called without checking which case applies.
  void RemapReferences(const CloneMap& map) override { target = map.Map(target); }
};

// Does not override Clone, which makes it the component that cloning has to leave out.
class NotCopyable : public Component {};

class CloneTest : public EngineTest {};

TEST_F(CloneTest, CopiesTheSubtreeSettingsAndPlacement) {
  SceneObject* tpl = SceneObject::Create("Item");
  tpl->SetTag("card");
  tpl->SetLayer(5);
  tpl->GetTransform().SetLocalPosition({1, 2, 3});
  tpl->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* label = SceneObject::Create("Label", &tpl->GetTransform());
  SceneObject* hidden = SceneObject::Create("Hidden", &tpl->GetTransform());
  hidden->SetActive(false);
  auto* rec = label->AddComponent<Recorder>(&log, "tpl");
  rec->setting = "blue";
  auto* ptr = tpl->AddComponent<Pointer>();
  ptr->value = 7;
  ptr->target = label;
  // A second Pointer aims outside the subtree. After cloning, the first must lead to the copied
  // label and this one still to the original Elsewhere.
  auto* outside = tpl->AddComponent<Pointer>();
  SceneObject* elsewhere = SceneObject::Create("Elsewhere");
  outside->target = elsewhere;

  SceneObject* parent = SceneObject::Create("Parent");
  SceneObject* copy = SceneObject::Clone(*tpl, &parent->GetTransform());
  ASSERT_NE(copy, tpl);
  EXPECT_EQ(copy->Name(), "Item");
  EXPECT_EQ(copy->Tag(), "card");
  EXPECT_EQ(copy->Layer(), 5);
  EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
  EXPECT_EQ(copy->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(copy->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
  ASSERT_EQ(copy->GetTransform().ChildCount(), 2);
  Transform* copyLabel = copy->GetTransform().Find("Label");
  ASSERT_NE(copyLabel, nullptr);
  EXPECT_FALSE(copy->GetTransform().Find("Hidden")->Owner().IsActiveSelf());

  auto* copyRec = copyLabel->Owner().GetComponent<Recorder>();
  ASSERT_NE(copyRec, nullptr);
  EXPECT_NE(copyRec, rec);
  EXPECT_EQ(copyRec->setting, "blue");
  auto pointers = copy->GetComponents<Pointer>();
  ASSERT_EQ(pointers.size(), 2u);
  // Components are expected in the order they were added, so index 0 is the Pointer to the label.
  EXPECT_EQ(pointers[0]->value, 7);
  EXPECT_EQ(pointers[0]->target.Get(), &copyLabel->Owner());
  EXPECT_EQ(pointers[1]->target.Get(), elsewhere);
  // The copy runs its own lifecycle; the template is untouched.
  EXPECT_THAT(log, ElementsAre("tpl.OnCreate", "tpl.OnEnable", "tpl.OnCreate", "tpl.OnEnable"));
  EXPECT_TRUE(copyRec->HasCreated());
  // Creation and enabling happen during the clone, but no frame has been stepped, so the start
  // call is still to come.
  EXPECT_FALSE(copyRec->HasStarted());
}

TEST_F(CloneTest, InactiveTemplateGivesAnInactiveCopyWithoutCreation) {
  SceneObject* tpl = SceneObject::Create("Tpl");
  tpl->AddComponent<Recorder>(&log, "r");
  tpl->SetActive(false);
  // Adding the Recorder to an active object already logged its calls; clearing here leaves the log
  // for the copy alone.
  log.clear();
  SceneObject* copy = SceneObject::Clone(*tpl);
  EXPECT_FALSE(copy->IsActiveSelf());
  EXPECT_TRUE(log.empty());
  // Creation was put off, not skipped: the first activation runs OnCreate and then OnEnable.
  copy->SetActive(true);
  EXPECT_THAT(log, ElementsAre("r.OnCreate", "r.OnEnable"));
  EXPECT_EQ(copy->GetScene(), &engine_->GetScenes().Active());
}

TEST_F(CloneTest, ComponentWithoutCloneHookIsLeftOutWithAWarning) {
  SceneObject* tpl = SceneObject::Create("Tpl");
  tpl->AddComponent<NotCopyable>();
  tpl->AddComponent<Recorder>(nullptr, "r");
  // A component that cannot be cloned does not stop the clone. The copy keeps the Recorder, so its
  // count is 1, and one warning tells of the omission.
  SceneObject* copy = SceneObject::Clone(*tpl);
  EXPECT_EQ(copy->ComponentCount(), 1u);
  EXPECT_EQ(Count(MessageType::kWarning), 1);
}

}  // namespace
}  // namespace engine::testing
