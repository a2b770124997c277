#pragma once

#include <memory>

namespace bridge::detail {

// Objects arrive from Lua as pointers that do not own them; whoever stores one takes a share of the real
// owner's instead, so the object outlives the store even when its script-side keeper lets go.
template <class T>
std::shared_ptr<T> Owned(const std::shared_ptr<T>& object) {
  if (!object) return nullptr;
  if (auto shared = object->weak_from_this().lock()) return std::static_pointer_cast<T>(shared);
  return object;
}

}  // namespace bridge::detail
