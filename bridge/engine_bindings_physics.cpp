// Engine.Physics: colliders, rigid bodies and the collision records contact handlers receive.
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace bridge::detail {

// The 3D and 2D families are registered side by side with no shared collider base, and each base
// collider comes before the shapes that name it as their base.
void RegisterEnginePhysicsBindings(Binder& binder) {
  using namespace engine;

  // The attached body is returned as a Handle and has no setter, so scripts can find the body but
  // cannot reassign it here.
  binder.Class<Collider, Component>("Engine.Physics.Collider")
      .Property("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger)
      .Property("center", &Collider::Center, &Collider::SetCenter)
      .Property("attachedRigidbody",
                [](const Collider& c) { return Handle<Rigidbody>(c.AttachedRigidbody()); });
  // A shape adds just its own dimension; isTrigger, center and attachedRigidbody are declared
  // once, on the Collider base.
  binder.Class<BoxCollider, Collider>("Engine.Physics.BoxCollider")
      .Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
  binder.Class<SphereCollider, Collider>("Engine.Physics.SphereCollider")
      .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);

  // Mirrors the 3D collider with two differences a script must respect: the position property is
  // called offset, not center, and the attached body is a Rigidbody2D.
  binder.Class<Collider2D, Component>("Engine.Physics.Collider2D")
      .Property("isTrigger", &Collider2D::IsTrigger, &Collider2D::SetTrigger)
      .Property("offset", &Collider2D::Offset, &Collider2D::SetOffset)
      .Property("attachedRigidbody",
                [](const Collider2D& c) { return Handle<Rigidbody2D>(c.AttachedRigidbody()); });
  binder.Class<BoxCollider2D, Collider2D>("Engine.Physics.BoxCollider2D")
      .Property("size", &BoxCollider2D::Size, &BoxCollider2D::SetSize);
  binder.Class<CircleCollider2D, Collider2D>("Engine.Physics.CircleCollider2D")
      .Property("radius", &CircleCollider2D::Radius, &CircleCollider2D::SetRadius);

  // RegisterPhysicsQueries later adds constraints to this same type and name. Both registrations
  // must keep using the same name, or the property would land on a different script class.
  binder.Class<Rigidbody, Component>("Engine.Physics.Rigidbody")
      .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetKinematic)
      .Property("velocity", &Rigidbody::Velocity, &Rigidbody::SetVelocity)
      .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass);
  // Offers the same three properties as the 3D body, but the constraints added later go to the 3D
  // class alone.
  binder.Class<Rigidbody2D, Component>("Engine.Physics.Rigidbody2D")
      .Property("isKinematic", &Rigidbody2D::IsKinematic, &Rigidbody2D::SetKinematic)
      .Property("velocity", &Rigidbody2D::Velocity, &Rigidbody2D::SetVelocity)
      .Property("mass", &Rigidbody2D::Mass, &Rigidbody2D::SetMass);

  // The record's fields are read-only, as it describes a contact that has been reported. The
  // transform is not stored in it but taken from sceneObject, which is tested first, so a record
  // without an object gives a null transform instead of following an empty reference.
  binder.Class<Collision>("Engine.Physics.Collision")
      .ReadOnlyField("collider", &Collision::collider)
      .ReadOnlyField("rigidbody", &Collision::rigidbody)
      .ReadOnlyField("sceneObject", &Collision::sceneObject)
      .Property("transform",
                [](const Collision& c) { return c.sceneObject ? &c.sceneObject->GetTransform() : nullptr; })
      .ReadOnlyField("contactPoint", &Collision::contactPoint)
      .ReadOnlyField("relativeVelocity", &Collision::relativeVelocity);
  // Keeps the same names as the 3D record, including the guarded transform, so a handler can read
  // either kind in the same way.
  binder.Class<Collision2D>("Engine.Physics.Collision2D")
      .ReadOnlyField("collider", &Collision2D::collider)
      .ReadOnlyField("rigidbody", &Collision2D::rigidbody)
      .ReadOnlyField("sceneObject", &Collision2D::sceneObject)
      .Property("transform",
                [](const Collision2D& c) { return c.sceneObject ? &c.sceneObject->GetTransform() : nullptr; })
      .ReadOnlyField("contactPoint", &Collision2D::contactPoint)
      .ReadOnlyField("relativeVelocity", &Collision2D::relativeVelocity);

  // The world is looked up through the current engine on each call. Step takes no argument, so a
  // script cannot choose the length of a step from here.
  binder.StaticClass("Engine.Physics.World")
      .Function("Step", []() { PhysicsWorld::Of(Engine::Current()).Step(); })
      .Function("Touching",
                [](const Collider& a, const Collider& b) -> bool {
                  // One of two overloads, chosen by the collider family. Both arguments must be 3D
                  // here, and a 3D collider paired with a 2D one matches neither form.
                  return PhysicsWorld::Of(Engine::Current()).Touching(a, b);
                })
      .Function("Touching",
                [](const Collider2D& a, const Collider2D& b) -> bool {
                  return PhysicsWorld::Of(Engine::Current()).Touching(a, b);
                })
      .StaticProperty("contactCount", []() {
        // Cast to double, the usual type of a Lua number, which holds counts exactly up to 2^53.
        return static_cast<double>(PhysicsWorld::Of(Engine::Current()).ContactCount());
      });
}

}  // namespace bridge::detail
