/*
 * Keeps the list of touching collider pairs up to date and tells components when a pair starts or
 * stops touching. Each step tests the running colliders pairwise, compares the overlaps with the
 * stored contacts, updates the list and only then raises events. That order matters because a
 * handler may stop or destroy colliders and so change the same lists while events are going out.
 * For that reason contacts hold object ids and receivers are held by handles, looked up again
 * before use. The 3D and 2D passes share the templates through Traits but keep separate lists.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/contact_handlers.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Everything that differs between the 3D and the 2D pass.
template <class C>
struct Traits;

// Enter and Exit are overloaded on what they carry, a collider for triggers and a record for
// collisions, so RaiseOn can use one name for both.
template <>
struct Traits<Collider> {
  using Handler = ContactHandler;
  using Body = Rigidbody;
  using Shape = Shape3D;
  using Record = Collision;
  using Vec = Vector3;
  static void Enter(Handler& h, Collider& other) { h.OnTriggerEnter(other); }
  static void Exit(Handler& h, Collider& other) { h.OnTriggerExit(other); }
  static void Enter(Handler& h, const Record& r) { h.OnCollisionEnter(r); }
  static void Exit(Handler& h, const Record& r) { h.OnCollisionExit(r); }
  static Vec Mid(Vec a, Vec b) { return (a + b) * 0.5f; }
  // Per component, so Max of two minima and Min of two maxima give the corners of the region
  // shared by two bounds.
  static Vec Max(Vec a, Vec b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
  static Vec Min(Vec a, Vec b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
};

template <>
struct Traits<Collider2D> {
  using Handler = ContactHandler2D;
  using Body = Rigidbody2D;
  using Shape = Shape2D;
  using Record = Collision2D;
  using Vec = Vector2;
  static void Enter(Handler& h, Collider2D& other) { h.OnTriggerEnter2D(other); }
  static void Exit(Handler& h, Collider2D& other) { h.OnTriggerExit2D(other); }
  static void Enter(Handler& h, const Record& r) { h.OnCollisionEnter2D(r); }
  static void Exit(Handler& h, const Record& r) { h.OnCollisionExit2D(r); }
  static Vec Mid(Vec a, Vec b) { return (a + b) * 0.5f; }
  static Vec Max(Vec a, Vec b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
  static Vec Min(Vec a, Vec b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
};

// An object counts as dying when it or any ancestor is marked, since its own flag alone does not
// tell of a parent's destruction.
bool BeingDestroyed(const SceneObject& obj) {
  for (const Transform* t = &obj.GetTransform(); t; t = t->Parent()) {
    if (t->Owner().IsDestroyPending()) return true;
  }
  return false;
}

// A receiver takes contacts while it runs on an active object. When a destruction ends a contact, the
// receivers being destroyed with it stay quiet whatever their place in the teardown order.
bool Takes(const Component* c, bool skipDying) {
  // Null comes first because RaiseOn passes handles that may have emptied since they were
  // collected.
  if (!c || !c->IsActiveAndEnabled() || !c->Owner().IsActiveInHierarchy()) return false;
  return !skipDying || (!c->IsDestroyPending() && !BeingDestroyed(c->Owner()));
}

// Gathers the handlers on the collider's own object, then those on its body's object, in component
// order. Handles are returned because one receiver's handler may destroy a later receiver.
template <class C>
std::vector<Handle<Component>> ReceiversOf(C& collider, bool skipDying) {
  using Handler = typename Traits<C>::Handler;
  std::vector<Handle<Component>> out;
  auto collect = [&out, skipDying](SceneObject& obj) {
    for (std::size_t i = 0; i < obj.ComponentCount(); ++i) {
      Component* c = obj.ComponentAt(i);
      if (Takes(c, skipDying) && dynamic_cast<Handler*>(c)) out.emplace_back(c);
    }
  };
  collect(collider.Owner());
  auto* body = collider.AttachedRigidbody();
  // When collider and body share an object, collecting it again would deliver every event twice.
  if (body && &body->Owner() != &collider.Owner()) collect(body->Owner());
  return out;
}

// The record is written from self's point of view. If other moves at 3 along x and self at 1, self
// is told 2, while other's own record says -2. A side without a body counts as standing still.
template <class C>
typename Traits<C>::Record RecordFor(C& self, C& other) {
  using T = Traits<C>;
  typename T::Record r;
  r.collider = &other;
  auto* otherBody = other.AttachedRigidbody();
  auto* selfBody = self.AttachedRigidbody();
  r.rigidbody = otherBody;
  r.sceneObject = &other.Owner();
  typename T::Vec minA, maxA, minB, maxB;
  Bounds(self.WorldShape(), minA, maxA);
  Bounds(other.WorldShape(), minB, maxB);
  // The middle of the overlap of the two bounds, an estimate rather than a true surface point. On
  // one axis, 0..2 and 1..5 share 1..2 and give 1.5. On an exit the bounds may be apart: 0..2 and
  // 4..6 give 3, the middle of the gap.
  r.contactPoint = T::Mid(T::Max(minA, minB), T::Min(maxA, maxB));
  typename T::Vec v{};
  if (otherBody) v = otherBody->Velocity();
  if (selfBody) v = v - selfBody->Velocity();
  r.relativeVelocity = v;
  return r;
}

// The contact's events on `self`'s receivers, about `other`.
template <class C>
void RaiseOn(C& self, C& other, bool trigger, bool enter, bool skipDying) {
  using T = Traits<C>;
  // Tested before each receiver, since an earlier handler may have destroyed the other collider.
  Handle<C> otherAlive(&other);
  const auto receivers = ReceiversOf(self, skipDying);
  if (receivers.empty()) return;
  std::unique_ptr<typename T::Record> record;
  // Built once before the first handler runs, so all receivers see the same values even if one of
  // them moves a collider.
  if (!trigger) record = std::make_unique<typename T::Record>(RecordFor(self, other));
  for (const auto& handle : receivers) {
    Component* c = handle.Get();
    // Asked again because an earlier handler may have disabled or destroyed this receiver after it
    // was collected.
    if (!Takes(c, skipDying) || !otherAlive) continue;
    auto& h = dynamic_cast<typename T::Handler&>(*c);
    try {
      if (trigger) {
        enter ? T::Enter(h, other) : T::Exit(h, other);
      } else {
        enter ? T::Enter(h, *record) : T::Exit(h, *record);
      }
    } catch (...) {
      c->GetEngine().GetConsole().ReportException(
          std::current_exception(), std::string(trigger ? (enter ? "trigger enter" : "trigger exit")
                                                        : (enter ? "collision enter" : "collision exit")) +
                                        " of " + c->DebugName());
    }
  }
}

// Which contact a pair makes, if any.
template <class C, class B>
bool Qualifies(const C& a, const B* bodyA, const C& b, const B* bodyB, bool& trigger) {
  // Two colliders without bodies also have equal pointers, both null; the first test leaves them
  // to the rules below, which turn them down.
  if (bodyA && bodyA == bodyB) return false;
  trigger = a.IsTrigger() || b.IsTrigger();
  if (trigger) return bodyA || bodyB;
  return (bodyA && !bodyA->IsKinematic()) || (bodyB && !bodyB->IsKinematic());
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
  hook_ = engine_.GetLoop().AddHook(
      FramePhase::kFixedStep, [this] { Step(); }, 0, "physics contacts");
}

// The hook's lambda captures this, so it must not outlive the world.
PhysicsWorld::~PhysicsWorld() {
  engine_.GetLoop().RemoveHook(hook_);
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<PhysicsWorld>(
      [&engine] { return std::make_unique<PhysicsWorld>(engine); });
}

// A collider already listed keeps its place, so the list stays free of duplicates and in start
// order.
void PhysicsWorld::Add(Collider& collider) {
  if (std::find(colliders3D_.begin(), colliders3D_.end(), &collider) == colliders3D_.end())
    colliders3D_.emplace_back(&collider);
}

void PhysicsWorld::Add(Collider2D& collider) {
  if (std::find(colliders2D_.begin(), colliders2D_.end(), &collider) == colliders2D_.end())
    colliders2D_.emplace_back(&collider);
}

void PhysicsWorld::Remove(Collider& collider) {
  RemoveFrom(collider, colliders3D_, contacts3D_);
}

void PhysicsWorld::Remove(Collider2D& collider) {
  RemoveFrom(collider, colliders2D_, contacts2D_);
}

template <class C>
void PhysicsWorld::RemoveFrom(C& collider, std::vector<Handle<C>>& colliders,
                              std::vector<Contact>& contacts) {
  std::erase_if(colliders, [&collider](const Handle<C>& h) { return h.Get() == &collider || !h; });
  const ObjectId id = collider.Id();
  std::vector<Contact> ended;
  std::erase_if(contacts, [&](const Contact& c) {
    if (c.a != id && c.b != id) return false;
    // A contact whose enter was never raised ends silently, so no receiver hears an exit without
    // an enter.
    if (c.entered) ended.push_back(c);
    return true;
  });
  // Scripts and components are going away with the engine; nobody is left to hear the exits.
  if (engine_.IsShutDown()) return;
  // These contacts are already off the list, so a handler that stops the other collider cannot
  // raise the same exit again.
  for (const Contact& c : ended) Raise<C>(c, false, true);
}

// Does nothing when either id no longer leads to a collider of this kind. Side a hears first, and
// b only if both colliders survived a's handlers.
template <class C>
void PhysicsWorld::Raise(const Contact& contact, bool enter, bool skipDying) {
  auto* a = dynamic_cast<C*>(Object::FindById(contact.a));
  auto* b = dynamic_cast<C*>(Object::FindById(contact.b));
  if (!a || !b) return;
  Handle<C> aliveA(a), aliveB(b);
  RaiseOn(*a, *b, contact.trigger, enter, skipDying);
  if (aliveA && aliveB) RaiseOn(*b, *a, contact.trigger, enter, skipDying);
}

template <class C>
void PhysicsWorld::StepDimension(std::vector<Handle<C>>& colliders, std::vector<Contact>& contacts) {
  std::erase_if(colliders, [](const Handle<C>& h) { return !h; });
  // Three parallel lists: index i means the same collider in each. Shapes and bodies are fetched
  // once per collider, not per pair: 100 colliders make 4950 pairs but need 100 shapes. The raw
  // pointers are used only before the first handler runs.
  std::vector<C*> running;
  std::vector<typename Traits<C>::Shape> shapes;
  std::vector<typename Traits<C>::Body*> bodies;
  for (const auto& h : colliders) {
    C* c = h.Get();
    if (c && c->IsActiveAndEnabled()) {
      running.push_back(c);
      shapes.push_back(c->WorldShape());
      bodies.push_back(c->AttachedRigidbody());
    }
  }
  std::vector<Contact> current;
  for (std::size_t i = 0; i < running.size(); ++i) {
    for (std::size_t j = i + 1; j < running.size(); ++j) {
      bool trigger = false;
      if (Qualifies(*running[i], bodies[i], *running[j], bodies[j], trigger) &&
          Overlaps(shapes[i], shapes[j])) {
        current.push_back({running[i]->Id(), running[j]->Id(), trigger, false});
      }
    }
  }
  // The kind is part of the match, so a pair that turns from solid to trigger lands in both ended
  // and started in one step.
  auto same = [](const Contact& x, const Contact& y) {
    return x.trigger == y.trigger && ((x.a == y.a && x.b == y.b) || (x.a == y.b && x.b == y.a));
  };
  std::vector<Contact> ended;
  std::erase_if(contacts, [&](const Contact& c) {
    for (const auto& now : current) {
      if (same(c, now)) return false;
    }
    if (c.entered) ended.push_back(c);
    return true;
  });
  std::vector<Contact> started;
  for (const auto& now : current) {
    bool known = false;
    for (const auto& c : contacts) known = known || same(c, now);
    if (!known) {
      // Listed before any event goes out, still not entered, so that RemoveFrom can cancel an
      // enter that is waiting its turn.
      contacts.push_back(now);
      started.push_back(now);
    }
  }
  for (const Contact& c : ended) Raise<C>(c, false, false);
  // A handler may end contacts meanwhile (stopping a collider); only those still listed enter.
  for (const Contact& s : started) {
    // Searched afresh for each contact, as handlers may have erased entries and made older
    // iterators invalid.
    auto it = std::find_if(contacts.begin(), contacts.end(), [&](const Contact& c) { return same(c, s); });
    if (it == contacts.end() || it->entered) continue;
    // Set before raising, so Touching is already true inside the enter handlers, and stopping a
    // collider there raises the exit.
    it->entered = true;
    // Raise takes a reference, and a handler may erase this very entry, so it gets a copy.
    const Contact copy = *it;
    Raise<C>(copy, true, false);
  }
}

void PhysicsWorld::Step() {
  StepDimension(colliders3D_, contacts3D_);
  StepDimension(colliders2D_, contacts2D_);
}

// Answers from the last pass, not from present positions. Ended contacts leave the list before
// their exits are raised, so exit handlers already see false.
bool PhysicsWorld::Touching(const Collider& a, const Collider& b) const {
  for (const auto& c : contacts3D_) {
    if (c.entered && ((c.a == a.Id() && c.b == b.Id()) || (c.a == b.Id() && c.b == a.Id()))) return true;
  }
  return false;
}

bool PhysicsWorld::Touching(const Collider2D& a, const Collider2D& b) const {
  for (const auto& c : contacts2D_) {
    if (c.entered && ((c.a == a.Id() && c.b == b.Id()) || (c.a == b.Id() && c.b == a.Id()))) return true;
  }
  return false;
}

}  // namespace engine
