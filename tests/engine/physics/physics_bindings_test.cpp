// Scripts add colliders and bodies, size and move them, and read the records contacts hand out.
#include <gtest/gtest.h>

#include <string>

#include "bridge/binder.h"
#include "engine/physics/contact_handlers.h"
#include "tests/bridge/engine_fixture.h"

namespace {

// Appends one entry per callback to a single string, so a test that compares the whole log also
// catches a missing, repeated or misordered callback. Only four callbacks are overridden: 3D
// trigger enter and exit, and collision enter in 3D and in 2D.
class Sensor : public engine::Component, public engine::ContactHandler, public engine::ContactHandler2D {
 public:
  void OnTriggerEnter(engine::Collider& other) override { log += "trigger+" + other.Owner().Name() + ";"; }
  void OnTriggerExit(engine::Collider& other) override { log += "trigger-" + other.Owner().Name() + ";"; }
  void OnCollisionEnter(const engine::Collision& c) override {
    // Keeps the record past the callback, so a script can read it after the step has ended.
    last = c;
    log += "collision+" + c.sceneObject->Name() + ";";
  }
  void OnCollisionEnter2D(const engine::Collision2D& c) override {
    log += "collision2D+" + c.sceneObject->Name() + ";";
  }
  std::string log;
  engine::Collision last;
};

class PhysicsScripts : public bridge_test::EngineLuaTest {
 protected:
  PhysicsScripts() {
    // Registering in the constructor makes Test.Sensor known to the Lua state before a test's
    // first Run. Both fields are read-only to scripts.
    bridge::Binder binder(*state_);
    binder.Class<Sensor, engine::Component>("Test.Sensor")
        .ReadOnlyField("log", &Sensor::log)
        .ReadOnlyField("last", &Sensor::last);
  }
};

TEST_F(PhysicsScripts, CollidersSizedAndMovedFromScripts) {
  Run(R"(
    a = Engine.SceneObject('A'); sa = a:AddComponent(Test.Sensor)
    local box = a:AddComponent(Engine.Physics.BoxCollider); box.size = Engine.Vector3(2, 2, 2); box.isTrigger = true
    a:AddComponent(Engine.Physics.Rigidbody).isKinematic = true
    b = Engine.SceneObject('B'); sb = b:AddComponent(Test.Sensor)
    b.transform.position = Engine.Vector3(3, 0, 0)
    b:AddComponent(Engine.Physics.SphereCollider).radius = 0.75
  )");
  // A's box reaches 1 from its centre and B's sphere 0.75, so they meet below a distance of 1.75.
  // At 3 apart this step must report nothing.
  Step();
  EXPECT_EQ(Run("return sa.log .. '|' .. sb.log"), "|");
  // 1.5 is under 1.75, so the next step finds an overlap. Only A's box is a trigger, yet both
  // sensors are told.
  Run("b.transform.position = Engine.Vector3(1.5, 0, 0)");
  Step();
  EXPECT_EQ(Run("return sa.log .. '|' .. sb.log"), "trigger+B;|trigger+A;");
  EXPECT_EQ(Run("return Engine.Physics.World.Touching(a:GetComponent(Engine.Physics.BoxCollider), "
                "b:GetComponent(Engine.Physics.SphereCollider))"),
            "true");
  EXPECT_EQ(Run("return a:GetComponent(Engine.Physics.Collider).attachedRigidbody.isKinematic"), "true");
  // No Step follows: disabling the collider must report the exit at once.
  Run("b:GetComponent(Engine.Physics.SphereCollider).enabled = false");
  EXPECT_EQ(Run("return sa.log"), "trigger+B;trigger-B;");
}

TEST_F(PhysicsScripts, CollisionRecordsReachScriptsAndTwoDimensionsStayApart) {
  Run(R"(
    a = Engine.SceneObject('A'); sa = a:AddComponent(Test.Sensor)
    a:AddComponent(Engine.Physics.BoxCollider)
    a:AddComponent(Engine.Physics.Rigidbody).velocity = Engine.Vector3(0, -1, 0)
    b = Engine.SceneObject('B'); b.transform.position = Engine.Vector3(0, 0.75, 0)
    b:AddComponent(Engine.Physics.BoxCollider)
    c = Engine.SceneObject('C'); sc = c:AddComponent(Test.Sensor)
    c:AddComponent(Engine.Physics.BoxCollider2D).size = Engine.Vector2(3, 3)
    c:AddComponent(Engine.Physics.Rigidbody2D)
    d = Engine.SceneObject('D'); d.transform.position = Engine.Vector3(2, 0, 0)
    d:AddComponent(Engine.Physics.CircleCollider2D).radius = 0.6
  )");
  // The boxes of A and B are 0.75 apart and overlap; C reaches 1.5 and D 0.6, which together pass
  // their distance of 2. C also sits where A does, so a mix of the two dimensions would show up in
  // the logs.
  Step();
  EXPECT_EQ(Run("return sa.log .. '|' .. sc.log"), "collision+B;|collision2D+D;");
  // B stands still and A moves at -1, so the velocity seen from A is 0 - (-1) = 1. B has no
  // Rigidbody, hence the nil.
  EXPECT_EQ(Run("local r = sa.last; return r.sceneObject.name .. ' ' .. r.transform.position.y .. ' ' .. "
                "r.relativeVelocity.y .. ' ' .. tostring(r.rigidbody)"),
            "B 0.75 1 nil");
  // One 3D pair and one 2D pair.
  EXPECT_EQ(Run("return Engine.Physics.World.contactCount"), "2");
  // The record's references turn nil with the objects they name.
  Run("Engine.Object.Destroy(b)");
  Step();
  EXPECT_EQ(Run("return tostring(sa.last.sceneObject)"), "nil");
}

}  // namespace
