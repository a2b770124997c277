// Trigger and collision contacts found by overlap at fixed steps: which pairs report what, enter once,
// stay quiet, exit once, and what stopping colliders do.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/contact_handlers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using engine::BoxCollider;
using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Rigidbody;
using engine::Rigidbody2D;
using engine::SceneObject;
using engine::SphereCollider;
using engine::Vector2;
using engine::Vector3;

using Log = std::vector<std::string>;

// Writes "<object>:<event>:<other object>" for every contact event, 3D and 2D.
class Listener : public engine::Component, public engine::ContactHandler, public engine::ContactHandler2D {
 public:
  // The listeners of a test all write to the same log, which is how the order of events between
  // objects can be checked.
  explicit Listener(Log* log) : log_(log) {}
  void OnTriggerEnter(engine::Collider& o) override { Note("TriggerEnter", o.Owner()); }
  void OnTriggerExit(engine::Collider& o) override { Note("TriggerExit", o.Owner()); }
  void OnCollisionEnter(const engine::Collision& c) override {
    // Keeps a copy, so a test can look at the record after the step that delivered it.
    last = c;
    Note("CollisionEnter", *c.sceneObject);
  }
  void OnCollisionExit(const engine::Collision& c) override { Note("CollisionExit", *c.sceneObject); }
  void OnTriggerEnter2D(engine::Collider2D& o) override { Note("TriggerEnter2D", o.Owner()); }
  void OnTriggerExit2D(engine::Collider2D& o) override { Note("TriggerExit2D", o.Owner()); }
  void OnCollisionEnter2D(const engine::Collision2D& c) override { Note("CollisionEnter2D", *c.sceneObject); }
  void OnCollisionExit2D(const engine::Collision2D& c) override { Note("CollisionExit2D", *c.sceneObject); }

  engine::Collision last;
  bool throwOnEvent = false;

 private:
  // Writes the line before it throws, so a failing listener still shows that it was called.
  void Note(const char* what, const SceneObject& other) {
    log_->push_back(Owner().Name() + ":" + what + ":" + other.Name());
    if (throwOnEvent) throw std::runtime_error("listener failed");
  }
  Log* log_;
};

// What rigidbody an object gets. With kNone it has a collider and no body at all.
enum class Body { kNone, kKinematic, kDynamic };

class Contacts : public testing::Test {
 protected:
  // The engine gets no paths and keeps no settings, so nothing from an earlier run can affect a
  // test.
  Contacts() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
    engine_->GetConsole().Subscribe([this](const engine::ConsoleMessage& m) {
      // Keeps exceptions alone, so that other console messages cannot disturb the count.
      if (m.type == engine::MessageType::kException) exceptions.push_back(m.text);
    });
  }
  // One fixed step per call (the default fixed delta).
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(0.02f);
  }
  // Adds the listener ahead of the collider. The test for stopping colliders builds one object the
  // other way round to cover both orders.
  SceneObject* Box(const std::string& name, Vector3 at, bool trigger = false, Body body = Body::kNone) {
    auto* obj = SceneObject::Create(name);
    obj->GetTransform().SetPosition(at);
    obj->AddComponent<Listener>(&log);
    obj->AddComponent<BoxCollider>()->SetTrigger(trigger);
    AddBody(obj, body);
    return obj;
  }
  static void AddBody(SceneObject* obj, Body body) {
    // Sets the flag for both kinds of body, so a dynamic one does not depend on the default.
    if (body != Body::kNone) obj->AddComponent<Rigidbody>()->SetKinematic(body == Body::kKinematic);
  }
  std::unique_ptr<engine::Engine> engine_;
  Log log;
  std::vector<std::string> exceptions;
};

// A pair needs at least one body to report anything. If either side is a trigger, a body of either
// kind will do and the event is a trigger one. If both are solid, at least one body must be
// dynamic, so kinematic against kinematic or against a plain collider stays silent.
TEST_F(Contacts, WhichPairsReportWhat) {
  struct Case {
    bool triggerA;
    Body bodyA;
    bool triggerB;
    Body bodyB;
    const char* expected;  // event on A, or "" for none
  };
  const Case cases[] = {
      {false, Body::kNone, false, Body::kNone, ""},
      {true, Body::kNone, false, Body::kNone, ""},
      {true, Body::kNone, true, Body::kNone, ""},
      {true, Body::kNone, false, Body::kKinematic, "A:TriggerEnter:B"},
      {false, Body::kKinematic, true, Body::kNone, "A:TriggerEnter:B"},
      {true, Body::kDynamic, true, Body::kNone, "A:TriggerEnter:B"},
      {false, Body::kDynamic, false, Body::kNone, "A:CollisionEnter:B"},
      {false, Body::kNone, false, Body::kDynamic, "A:CollisionEnter:B"},
      {false, Body::kKinematic, false, Body::kDynamic, "A:CollisionEnter:B"},
      {false, Body::kKinematic, false, Body::kNone, ""},
      {false, Body::kKinematic, false, Body::kKinematic, ""},
  };
  for (const auto& c : cases) {
    // Also drops anything logged while the objects of the previous case were destroyed.
    log.clear();
    auto* a = Box("A", {0, 0, 0}, c.triggerA, c.bodyA);
    auto* b = Box("B", {0.5f, 0, 0}, c.triggerB, c.bodyB);
    Step();
    const std::string what = std::string(c.expected);
    if (what.empty()) {
      // The streamed part is evaluated only when the check fails, and then the log has a first
      // entry to show.
      EXPECT_TRUE(log.empty()) << log.front();
    } else {
      ASSERT_EQ(log.size(), 2u) << what;
      EXPECT_EQ(log[0], what);
      // The other side hears the same kind of event about A.
      EXPECT_EQ(log[1], "B" + what.substr(1, what.size() - 2) + "A");
    }
    // Removed at once, so the next pair does not overlap with this one.
    engine::Object::DestroyImmediate(a);
    engine::Object::DestroyImmediate(b);
  }
}

TEST_F(Contacts, EnterOnceStayQuietExitOnceAcrossFixedSteps) {
  auto* a = Box("A", {0, 0, 0}, true);
  Box("B", {5, 0, 0}, false, Body::kKinematic);
  Step(2);
  EXPECT_TRUE(log.empty());
  // At 4.2 the unit box reaches to 4.7, past B's near face at 4.5.
  a->GetTransform().SetPosition({4.2f, 0, 0});
  // Half a fixed step: no pass has run yet.
  engine_->GetLoop().Step(0.01f);
  EXPECT_TRUE(log.empty());
  // The two halves add up to one fixed step, so the time left over from the first frame must have
  // been kept.
  engine_->GetLoop().Step(0.01f);
  EXPECT_EQ(log, (Log{"A:TriggerEnter:B", "B:TriggerEnter:A"}));
  // The boxes go on overlapping for five more steps without a further event.
  Step(5);
  EXPECT_EQ(log.size(), 2u);
  a->GetTransform().SetPosition({0, 0, 0});
  Step(3);
  EXPECT_EQ(log, (Log{"A:TriggerEnter:B", "B:TriggerEnter:A", "A:TriggerExit:B", "B:TriggerExit:A"}));
}

// A and Flat lie at the same place, both with a body, so only their differing dimension keeps them
// silent.
TEST_F(Contacts, TwoDimensionalAndThreeDimensionalCollidersNeverMeet) {
  auto* a = Box("A", {0, 0, 0}, false, Body::kDynamic);
  auto* flat = SceneObject::Create("Flat");
  flat->AddComponent<Listener>(&log);
  flat->AddComponent<BoxCollider2D>();
  flat->AddComponent<Rigidbody2D>();
  Step(2);
  EXPECT_TRUE(log.empty());

  auto* round = SceneObject::Create("Round");
  round->GetTransform().SetPosition({0.8f, 0, 0});
  round->AddComponent<Listener>(&log);
  round->AddComponent<CircleCollider2D>()->SetTrigger(true);
  Step();
  // Shows that Flat can report contacts, so the silence before was not due to its setup. Round
  // overlaps A as well, and A still hears nothing.
  EXPECT_EQ(log, (Log{"Flat:TriggerEnter2D:Round", "Round:TriggerEnter2D:Flat"}));
  (void)a;
}

// An upright unit box reaches 0.5 along X, but turned by 45 degrees it reaches 0.707. At 1.1 its
// corner is at 0.393, inside A's face at 0.5, and at 1.3 it is at 0.593, outside. Scaled by 2 it
// reaches 1, so at 1.3 its face is at 0.3. Faces that just meet at 0.5 count as touching.
TEST_F(Contacts, ShapesHonourRotationScaleAndParents) {
  struct Case {
    const char* name;
    float distance;
    float angle;
    float scale;
    bool touching;
  };
  // Two unit boxes, B moved along X and rotated about Z.
  const Case cases[] = {
      {"apart", 1.1f, 0, 1, false},
      {"faces touch", 1.0f, 0, 1, true},
      {"corner turned in", 1.1f, 45, 1, true},
      {"turned but far", 1.3f, 45, 1, false},
      {"scaled up", 1.3f, 0, 2, true},
  };
  for (const auto& c : cases) {
    auto* a = SceneObject::Create("A");
    a->AddComponent<BoxCollider>();
    a->AddComponent<Rigidbody>();
    auto* b = SceneObject::Create("B");
    b->GetTransform().SetPosition({c.distance, 0, 0});
    b->GetTransform().SetEulerAngles({0, 0, c.angle});
    b->GetTransform().SetLocalScale({c.scale, c.scale, c.scale});
    b->AddComponent<BoxCollider>();
    Step();
    auto& world = engine::PhysicsWorld::Of(*engine_);
    // Asks the world about the pair directly, so no listener is needed here.
    EXPECT_EQ(world.Touching(*a->GetComponent<BoxCollider>(), *b->GetComponent<BoxCollider>()), c.touching)
        << c.name;
    engine::Object::DestroyImmediate(a);
    engine::Object::DestroyImmediate(b);
  }

  // A sphere beside a box's corner: inside the box's bounds but not touching the box.
  auto* box = SceneObject::Create("Box");
  box->AddComponent<BoxCollider>();
  box->AddComponent<Rigidbody>();
  auto* parent = SceneObject::Create("Parent");
  parent->GetTransform().SetPosition({0.5f, 0.5f, 0});
  auto* ball = SceneObject::Create("Ball", &parent->GetTransform());
  // With the parent at 0.5 the centre is at 0.95, 0.95. That is 0.45 from the box's corner on both
  // axes, or 0.636 in a straight line, more than the radius of 0.5. The sphere's bounds begin at
  // 0.45 and do overlap the box.
  ball->GetTransform().SetLocalPosition({0.45f, 0.45f, 0});
  auto* sphere = ball->AddComponent<SphereCollider>();
  sphere->SetRadius(0.5f);
  Step();
  auto& world = engine::PhysicsWorld::Of(*engine_);
  EXPECT_FALSE(world.Touching(*box->GetComponent<BoxCollider>(), *sphere));
  // Moving the parent moves the child's collider.
  parent->GetTransform().SetPosition({0, 0, 0});
  Step();
  EXPECT_TRUE(world.Touching(*box->GetComponent<BoxCollider>(), *sphere));

  // The same in 2D: a circle off a square's corner, then a rotated square.
  auto* square = SceneObject::Create("Square");
  square->AddComponent<BoxCollider2D>();
  square->AddComponent<Rigidbody2D>();
  auto* disc = SceneObject::Create("Disc");
  // The same distances as for the sphere above, with the circle's default radius.
  disc->GetTransform().SetPosition({0.95f, 0.95f, 0});
  auto* circle = disc->AddComponent<CircleCollider2D>();
  auto* tilted = SceneObject::Create("Tilted");
  // The same numbers as the "corner turned in" case.
  tilted->GetTransform().SetPosition({1.1f, 0, 0});
  tilted->GetTransform().SetEulerAngles({0, 0, 45});
  auto* tiltedBox = tilted->AddComponent<BoxCollider2D>();
  Step();
  auto* squareBox = square->GetComponent<BoxCollider2D>();
  EXPECT_FALSE(world.Touching(*squareBox, *circle));
  EXPECT_TRUE(world.Touching(*squareBox, *tiltedBox));
}

TEST_F(Contacts, StoppingAColliderEndsItsContactsOnceWithTheColliderStillThere) {
  auto* a = Box("A", {0, 0, 0}, true, Body::kKinematic);
  auto* b = Box("B", {0.5f, 0, 0});
  auto* c = Box("C", {-0.5f, 0, 0});
  Step();
  // A meets B and C, with two entries for each pair. B and C also touch, face to face at 0, but
  // both are solid and without a body, so they report nothing.
  ASSERT_EQ(log.size(), 4u);
  log.clear();

  // Disabling the collider alone: both sides hear the exit at once, A's other components included.
  b->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(log, (Log{"A:TriggerExit:B", "B:TriggerExit:A"}));
  Step(2);
  EXPECT_EQ(log.size(), 2u);
  b->GetComponent<BoxCollider>()->SetEnabled(true);
  // The enabled collider is found again by the next pass and counts as a new contact, with an
  // enter of its own.
  Step();
  EXPECT_EQ(log.back(), "B:TriggerEnter:A");
  log.clear();

  // Deactivating an object: only the side still running hears it.
  b->SetActive(false);
  EXPECT_EQ(log, (Log{"A:TriggerExit:B"}));
  log.clear();

  // Destroying: the exit comes when the destruction is carried out, at the end of the frame, and the
  // destroyed side stays quiet whatever the order of its components.
  auto* d = SceneObject::Create("D");
  d->AddComponent<BoxCollider>();
  d->AddComponent<Listener>(&log);
  Step();
  EXPECT_EQ(log, (Log{"A:TriggerEnter:D", "D:TriggerEnter:A"}));
  log.clear();
  engine::Object::Destroy(c);
  engine::Object::Destroy(d);
  // Destroy only marks the objects, so no exit is heard until the step carries it out.
  EXPECT_TRUE(log.empty());
  Step();
  EXPECT_EQ(log, (Log{"A:TriggerExit:C", "A:TriggerExit:D"}));
  // B is inactive and C and D are gone, so no pair may be left behind in the world.
  EXPECT_EQ(engine::PhysicsWorld::Of(*engine_).ContactCount(), 0u);
  (void)a;
}

TEST_F(Contacts, SwitchingBetweenTriggerAndSolidEndsOneContactAndStartsTheOther) {
  auto* a = Box("A", {0, 0, 0}, true, Body::kDynamic);
  Box("B", {0.5f, 0, 0});
  Step();
  log.clear();
  a->GetComponent<BoxCollider>()->SetTrigger(false);
  Step();
  // Both sides hear the old contact end before either hears the new one begin, and all of it is
  // delivered by one step.
  EXPECT_EQ(log, (Log{"A:TriggerExit:B", "B:TriggerExit:A", "A:CollisionEnter:B", "B:CollisionEnter:A"}));
}

TEST_F(Contacts, ACollisionRecordDescribesTheOtherSide) {
  auto* a = Box("A", {0, 0, 0}, false, Body::kDynamic);
  auto* b = Box("B", {0.8f, 0, 0}, false, Body::kDynamic);
  a->GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  b->GetComponent<Rigidbody>()->SetVelocity({-2, 0, 0});
  Step();
  const engine::Collision& seenByA = a->GetComponent<Listener>()->last;
  EXPECT_EQ(seenByA.collider, b->GetComponent<BoxCollider>());
  EXPECT_EQ(seenByA.rigidbody, b->GetComponent<Rigidbody>());
  EXPECT_EQ(seenByA.sceneObject, b);
  // A's face is at 0.5 and B's at 0.3, so the middle of the overlap is 0.4. Moving both bodies for
  // one step first would shift it to 0.39, outside the tolerance.
  EXPECT_NEAR(seenByA.contactPoint.x, 0.4f, 1e-5);
  // The other body's velocity minus one's own: -2 - 1 = -3 as A sees it, and 1 - (-2) = 3 as B
  // does.
  EXPECT_EQ(seenByA.relativeVelocity, Vector3(-3, 0, 0));
  EXPECT_EQ(b->GetComponent<Listener>()->last.relativeVelocity, Vector3(3, 0, 0));
}

// Hull and wing sit at the same place and overlap fully, but both belong to the ship's body, so
// they make no contact with each other. The listener is on the object with the body, not on those
// with the colliders.
TEST_F(Contacts, ABodyOnAParentHearsItsChildCollidersButNotTheirMutualContact) {
  auto* ship = SceneObject::Create("Ship");
  ship->AddComponent<Listener>(&log);
  ship->AddComponent<Rigidbody>();
  auto* hull = SceneObject::Create("Hull", &ship->GetTransform());
  hull->AddComponent<BoxCollider>();
  auto* wing = SceneObject::Create("Wing", &ship->GetTransform());
  wing->AddComponent<BoxCollider>();
  Step();
  EXPECT_TRUE(log.empty());
  // The rock has no body of its own. The ship's is enough for both pairs.
  Box("Rock", {0.5f, 0, 0});
  Step();
  // Hull and wing both touch the rock; the ship hears both, the rock twice.
  EXPECT_EQ(log, (Log{"Ship:CollisionEnter:Rock", "Rock:CollisionEnter:Hull", "Ship:CollisionEnter:Rock",
                      "Rock:CollisionEnter:Wing"}));
}

// An exception from one receiver is caught, reported once on the console and does not stop
// delivery to the other side. A is the one that throws because it is told first, so B's entry
// proves that delivery went on.
TEST_F(Contacts, AFailingReceiverIsReportedAndTheOtherSideStillHears) {
  auto* a = Box("A", {0, 0, 0}, true, Body::kKinematic);
  Box("B", {0.5f, 0, 0});
  a->GetComponent<Listener>()->throwOnEvent = true;
  Step();
  EXPECT_EQ(log, (Log{"A:TriggerEnter:B", "B:TriggerEnter:A"}));
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("listener failed"), std::string::npos);
}

}  // namespace
