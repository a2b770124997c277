#include "engine/core/object.h"

#include <vector>

#include "engine/core/engine.h"

namespace engine {

namespace detail {
ObjectSlot* g_objectSlots = nullptr;
std::uint32_t g_objectSlotCount = 0;
}  // namespace detail

namespace {
// Slot 0 stays unused so that id 0 is never a live object. Never destroyed: objects owned by other
// statics may die after this file's statics at exit, and must still find their slot.
std::vector<detail::ObjectSlot>& Slots() {
  static auto* slots = new std::vector<detail::ObjectSlot>(1);
  return *slots;
}
std::vector<std::uint32_t>& FreeSlots() {
  static auto* free = new std::vector<std::uint32_t>();
  return *free;
}

ObjectId Allocate(Object* obj) {
  auto& slots = Slots();
  auto& free = FreeSlots();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.push_back({});
    detail::g_objectSlots = slots.data();
    detail::g_objectSlotCount = static_cast<std::uint32_t>(slots.size());
  }
  detail::g_objectSlots = slots.data();
  detail::g_objectSlotCount = static_cast<std::uint32_t>(slots.size());
  slots[index].object = obj;
  return (static_cast<ObjectId>(slots[index].generation) << 32) | index;
}

void Free(ObjectId id) {
  auto& slots = Slots();
  auto index = static_cast<std::uint32_t>(id);
  if (index == 0 || index >= slots.size()) return;
  slots[index].object = nullptr;
  // Generation 0 is skipped so a wrapped counter never matches an empty handle.
  if (++slots[index].generation == 0) slots[index].generation = 1;
  FreeSlots().push_back(index);
}
}  // namespace

Object::Object() : id_(Allocate(this)) {}
Object::Object(const Object&) : id_(Allocate(this)) {}
Object::~Object() {
  ReleaseId();
}

void Object::ReleaseId() {
  if (released_) return;
  released_ = true;
  Free(id_);
}

void Object::DestroyNow() {
  if (released_) return;
  ReleaseId();
  OnObjectDestroyed();
}

void Object::Destroy(Object* obj, float delaySeconds) {
  if (!obj || obj->released_) return;
  Engine::Current().DestroyLater(obj, delaySeconds);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || obj->released_) return;
  obj->DestroyNow();
}

Object* Object::FindById(ObjectId id) {
  return detail::LookUp(id);
}

}  // namespace engine
