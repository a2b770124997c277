// Base of every engine object (scene objects, components, transforms, textures, bundles, ...).
//
// Every object takes a slot in one process-wide table when it is constructed; the slot carries a
// generation that is bumped when the object dies, so a Handle<T> (slot + generation) turns null as soon
// as its object is gone and a reused slot never revives an old handle. The table is touched only on the
// main thread, like the objects themselves.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Slot index in the low 32 bits, generation in the high 32 bits. 0 is never a live object.
using ObjectId = std::uint64_t;

class Object {
 public:
  Object();
  // A copy is a new object with its own id; used by the clone hooks of components.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjectId Id() const { return id_; }
  // True from the moment the object is destroyed (its handles are null from then on).
  bool IsDestroyed() const { return released_; }
  // Requested with Destroy and not yet carried out (the object still works until the end of the frame).
  bool IsDestroyPending() const { return destroyPending_; }

  // A short name for diagnostics; scene objects and components override it.
  virtual std::string DebugName() const { return "object"; }

  // Destroys `obj` at the end of the current frame, or once `delaySeconds` of scaled time have passed.
  // Null or already destroyed objects are ignored. Needs a current Engine.
  static void Destroy(Object* obj, float delaySeconds = 0);
  // Destroys at once. Not from inside a hook of the same object; the loop itself uses the deferred form.
  static void DestroyImmediate(Object* obj);

  // Looks up a live object by id (null when it died or never existed).
  static Object* FindById(ObjectId id);

 protected:
  // Carries out destruction. The default releases the id (handles turn null) and calls OnObjectDestroyed;
  // objects owned by someone else (a texture held by a bundle, say) keep their memory until the owner
  // lets go. Scene objects and components override this to run their hooks and free themselves.
  virtual void DestroyNow();
  virtual void OnObjectDestroyed() {}
  // Makes handles null. Safe to call twice.
  void ReleaseId();

 private:
  friend class Engine;
  friend class DestroyQueue;
  ObjectId id_ = 0;
  bool released_ = false;
  bool destroyPending_ = false;
};

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// The slot table, read inline by handles.
extern ObjectSlot* g_objectSlots;
extern std::uint32_t g_objectSlotCount;

inline Object* LookUp(ObjectId id) {
  auto slot = static_cast<std::uint32_t>(id);
  auto generation = static_cast<std::uint32_t>(id >> 32);
  if (slot >= g_objectSlotCount) return nullptr;
  const ObjectSlot& s = g_objectSlots[slot];
  return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

}  // namespace engine
