// The record a collision handler receives: the other party of the contact, seen from the receiver.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody.h"

namespace engine {

struct Collision {
  Handle<Collider> collider;        // the other collider
  Handle<Rigidbody> rigidbody;      // the other collider's body (null when it has none)
  Handle<SceneObject> sceneObject;  // the other collider's object
  // A point inside the overlap (the middle of the overlapping world bounds).
  Vector3 contactPoint;
  // Bodies move only when something moves them, so the relative velocity is what the bodies report.
  Vector3 relativeVelocity;
};

struct Collision2D {
  Handle<Collider2D> collider;
  Handle<Rigidbody2D> rigidbody;
  Handle<SceneObject> sceneObject;
  Vector2 contactPoint;
  Vector2 relativeVelocity;
};

}  // namespace engine
