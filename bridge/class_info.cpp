/*
 * Keeps one ClassInfo per C++ type for the whole process, created on first request, and answers
 * inheritance questions by searching the registered bases depth first.
 */
#include "bridge/class_info.h"

#include <unordered_map>

namespace bridge::detail {

namespace {
std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>>& Entries() {
  // Held by pointer because ClassOf keeps a reference for good, which a rehash must not move.
  static std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> entries;
  return entries;
}
}  // namespace

ClassInfo& ClassEntry(std::type_index type) {
  auto& slot = Entries()[type];
  if (!slot) slot = std::make_unique<ClassInfo>(type);
  return *slot;
}

ClassInfo* FindClass(std::type_index type) {
  auto it = Entries().find(type);
  return it == Entries().end() ? nullptr : it->second.get();
}

void* CastToBase(const ClassInfo* from, void* object, const ClassInfo* to) {
  if (from == to) return object;
  for (const ClassInfo::Base& base : from->bases) {
    // Each upcast may shift the address, so it must run at every level; the first path to reach
    // `to` wins.
    if (void* cast = CastToBase(base.info, base.upcast(object), to)) return cast;
  }
  return nullptr;
}

// Needs no object, so SelfAt can check a handle's class before resolving its id.
bool DerivesFromBase(const ClassInfo* from, const ClassInfo* to) {
  if (from == to) return true;
  for (const ClassInfo::Base& base : from->bases) {
    if (DerivesFromBase(base.info, to)) return true;
  }
  return false;
}

}  // namespace bridge::detail
