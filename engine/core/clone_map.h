// Original-to-copy lookup handed to Component::RemapReferences after a subtree is cloned.
#pragma once

#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original->Id()] = copy; }
  // The copy of `original` when it was part of the cloned subtree, else `original` itself: a reference
  // to something outside the copy keeps pointing at it.
  template <class T>
  T* Map(T* original) const {
    if (!original) return nullptr;
    auto it = map_.find(original->Id());
    return it == map_.end() ? original : static_cast<T*>(it->second);
  }
  template <class T>
  Handle<T> Map(const Handle<T>& original) const {
    return Handle<T>(Map(original.Get()));
  }

 private:
  std::unordered_map<ObjectId, Object*> map_;
};

}  // namespace engine
