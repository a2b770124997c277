/*
 * Transforms are checked for how local and world placement convert into each other, how
 * reparenting treats them, and how the hierarchy keeps its order and refuses cycles. Placement is
 * set through local values on a parent and read back in world space through its child. Comparisons
 * go through a small tolerance because rotations bring rounding.
 */
#include <gmock/gmock.h>

#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* child = SceneObject::Create("child", &root->GetTransform());
  Transform& r = root->GetTransform();
  Transform& c = child->GetTransform();
  r.SetLocalPosition({10, 0, 0});
  r.SetLocalEulerAngles({0, 0, 90});
  r.SetLocalScale({2, 2, 2});
  c.SetLocalPosition({1, 0, 0});
  c.SetLocalEulerAngles({0, 0, 45});
  // The child's (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0),
  // then moved by the parent's (10, 0, 0).
  ExpectNear(c.Position(), {10, 2, 0});
  ExpectNear(c.EulerAngles(), {0, 0, 135});
  ExpectNear(c.LossyScale(), {2, 2, 2});
  ExpectNear(c.InverseTransformPoint(c.TransformPoint({3, 4, 5})), {3, 4, 5});
  // This world position is the parent's own origin, so the local position becomes zero.
  c.SetPosition({10, 0, 0});
  ExpectNear(c.LocalPosition(), {0, 0, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  // Angles come back in the range from 0 up to 360, so 270 and 350 are expected as such and not as
  // -90 and -10.
  Vector3 cases[] = {{0, 0, 30}, {0, 45, 0}, {20, 0, 0}, {10, 20, 30}, {0, 0, 270}, {350, 10, 5}};
  for (Vector3 e : cases) {
    ExpectNear(Quaternion::FromEuler(e).ToEuler(), e);
  }
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  a->GetTransform().SetLocalPosition({5, 5, 0});
  a->GetTransform().SetLocalScale({2, 2, 1});
  b->GetTransform().SetLocalPosition({7, 5, 0});
  // Keeping the world placement means undoing the parent's: (7, 5, 0) less (5, 5, 0) is (2, 0, 0),
  // halved by the scale of 2 to (1, 0, 0).
  b->GetTransform().SetParent(&a->GetTransform(), true);
  ExpectNear(b->GetTransform().Position(), {7, 5, 0});
  ExpectNear(b->GetTransform().LocalPosition(), {1, 0, 0});
  ExpectNear(b->GetTransform().LocalScale(), {0.5f, 0.5f, 1});
  // Here the local values are kept instead, so the local (1, 0, 0) becomes the world position.
  b->GetTransform().SetParent(nullptr, false);
  ExpectNear(b->GetTransform().Position(), {1, 0, 0});
  EXPECT_EQ(engine_->GetScenes().Active().RootCount(), 2u);
}

TEST_F(TransformTest, ChildrenKeepOrderAndCyclesAreRefused) {
  SceneObject* root = SceneObject::Create("root");
  std::vector<SceneObject*> kids;
  for (const char* n : {"a", "b", "c"}) kids.push_back(SceneObject::Create(n, &root->GetTransform()));
  Transform& t = root->GetTransform();
  // The order becomes c, a, b, which puts a at index 1.
  kids[2]->GetTransform().SetAsFirstSibling();
  EXPECT_EQ(t.GetChild(0)->Owner().Name(), "c");
  EXPECT_EQ(t.GetChild(1)->Owner().Name(), "a");
  EXPECT_EQ(kids[0]->GetTransform().SiblingIndex(), 1);
  EXPECT_EQ(t.GetChild(3), nullptr);
  EXPECT_EQ(t.GetChild(-1), nullptr);
  // Moving the root below its own child would close a cycle. The call logs one error and leaves
  // the hierarchy as it was.
  t.SetParent(&kids[0]->GetTransform());
  EXPECT_EQ(t.Parent(), nullptr);
  EXPECT_EQ(Count(MessageType::kError), 1);
  EXPECT_TRUE(kids[0]->GetTransform().IsChildOf(t));
  EXPECT_EQ(&kids[1]->GetTransform().Root(), &t);
}

TEST_F(TransformTest, VersionChangesWithPlacement) {
  Transform& t = SceneObject::Create("a")->GetTransform();
  auto v = t.Version();
  t.SetLocalPosition({1, 0, 0});
  EXPECT_GT(t.Version(), v);
}

}  // namespace
}  // namespace engine::testing
