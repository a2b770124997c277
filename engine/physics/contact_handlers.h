// Interfaces of the components that take physics contacts. A component takes part by also deriving from
// the interface and overriding the methods it needs (the others do nothing). 3D and 2D contacts never mix:
// 3D colliders only meet 3D colliders and raise ContactHandler, 2D ones only ContactHandler2D.
//
// Receivers are the active-and-enabled components of the collider's object and, when the collider's
// rigid body sits on another object (a parent), of the body's object as well.
#pragma once

#include "engine/physics/collision.h"

namespace engine {

class ContactHandler {
 public:
  virtual ~ContactHandler() = default;
  // `other` entered / left this object's trigger volume, or this object's trigger entered `other`.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

class ContactHandler2D {
 public:
  virtual ~ContactHandler2D() = default;
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
};

}  // namespace engine
