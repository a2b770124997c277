// The contact pass of one engine: the colliders that take part and the contacts they have.
//
// At every fixed step (after the components' fixed updates) the world tests every pair of running 3D
// colliders, and every pair of running 2D colliders, for overlap in world space. A pair reports:
//   - trigger contacts when either collider is a trigger and at least one of them has a rigid body;
//   - collision contacts when neither is a trigger and at least one has a dynamic (non-kinematic) body;
//   - nothing otherwise, nor between two colliders of the same body.
// A pair that starts overlapping raises one enter on both sides, one that stops raises one exit; a pair
// that goes on touching is quiet. Exits are raised before enters, each in the order the colliders
// started. A collider that stops (disabled, deactivated, destroyed) ends its contacts at once (see
// collider.h); changing a collider between trigger and solid ends the old contact and starts the new
// one at the next step. An exception escaping a receiver is reported on the console and the pass goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/loop.h"

namespace engine {

class Engine;
class Collider;
class Collider2D;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of `engine`, created (with its fixed-step hook) on first use.
  static PhysicsWorld& Of(Engine& engine);

  void Add(Collider& collider);
  void Add(Collider2D& collider);
  // Ends the collider's contacts (raising their exits) and drops it.
  void Remove(Collider& collider);
  void Remove(Collider2D& collider);

  // One contact pass; the fixed-step hook calls it.
  void Step();

  // The running colliders, in the order they started (queries read them).
  const std::vector<Handle<Collider>>& Colliders() const { return colliders3D_; }
  const std::vector<Handle<Collider2D>>& Colliders2D() const { return colliders2D_; }

  std::size_t ContactCount() const { return contacts3D_.size() + contacts2D_.size(); }
  // Whether the two colliders currently have an entered contact (either order).
  bool Touching(const Collider& a, const Collider& b) const;
  bool Touching(const Collider2D& a, const Collider2D& b) const;

 private:
  struct Contact {
    ObjectId a = 0, b = 0;
    bool trigger = false;
    bool entered = false;
  };
  template <class C>
  void StepDimension(std::vector<Handle<C>>& colliders, std::vector<Contact>& contacts);
  template <class C>
  void RemoveFrom(C& collider, std::vector<Handle<C>>& colliders, std::vector<Contact>& contacts);
  template <class C>
  void Raise(const Contact& contact, bool enter, bool skipDying);

  Engine& engine_;
  HookId hook_ = 0;
  std::vector<Handle<Collider>> colliders3D_;
  std::vector<Handle<Collider2D>> colliders2D_;
  std::vector<Contact> contacts3D_;
  std::vector<Contact> contacts2D_;
};

}  // namespace engine
