/*
 * Describes the classes bound in a Lua state: names, bases and members with their kind and access.
 * RegisteredClasses walks the state's records, lists each class's own entries first and then adds
 * inherited ones, nearest base first, skipping names already seen. KindName and AccessText turn
 * the member entries into text.
 */
#include "bridge/script_surface.h"

#include <algorithm>
#include <set>

#include "bridge/binder_state.h"
#include "bridge/lua_state.h"

namespace bridge {

namespace {
using detail::ClassInfo;
using detail::ClassRecord;
using detail::MemberEntry;
using detail::StateBindings;

MemberSurface Describe(const MemberEntry& entry, const std::string& declaredBy) {
  MemberSurface member;
  member.name = entry.name;
  member.declaredBy = declaredBy;
  if (entry.isProperty) {
    member.kind = entry.isStatic ? MemberSurface::Kind::kStaticProperty : MemberSurface::Kind::kProperty;
    member.readable = entry.property->getter != nullptr;
    member.writable = entry.property->setter != nullptr;
  } else {
    member.kind = entry.isStatic ? MemberSurface::Kind::kFunction : MemberSurface::Kind::kMethod;
    member.overloads = static_cast<int>(entry.overloads->candidates.size());
  }
  return member;
}

// Nearest first, each base once, the way the instance lookup finds inherited members.
void CollectBases(const ClassInfo* cls, std::vector<const ClassInfo*>& out) {
  // Direct bases go in before any of theirs. For D: B, C with both deriving from A, the order is
  // B, C, A, with A added once.
  for (const auto& base : cls->bases) {
    if (std::find(out.begin(), out.end(), base.info) == out.end()) out.push_back(base.info);
  }
  for (const auto& base : cls->bases) CollectBases(base.info, out);
}
}  // namespace

std::vector<ClassSurface> RegisteredClasses(const LuaState& state) {
  StateBindings& bindings = detail::BindingsOf(state.L());
  std::vector<ClassSurface> classes;
  for (const auto& record : bindings.records) {
    ClassSurface surface;
    surface.name = record->name;
    surface.source = record->source;
    surface.isStatic = record->isStatic;
    surface.constructible = record->constructor != nullptr;
    std::set<std::string> seen;
    for (const MemberEntry& entry : record->entries) {
      // Recorded but not filtered: own entries are all listed, and their names hide inherited
      // ones.
      seen.insert(entry.name);
      surface.members.push_back(Describe(entry, record->name));
    }
    if (!record->isStatic) {
      std::vector<const ClassInfo*> bases;
      CollectBases(record->cls, bases);
      for (const ClassInfo* base : bases) {
        auto it = bindings.byClass.find(base);
        // A base without bindings in this state is left out, yet its own bases still get their
        // turn, since CollectBases follows the ClassInfo links.
        if (it == bindings.byClass.end()) continue;
        surface.bases.push_back(it->second->name);
        // Static members stay on the class that declares them; instances inherit the others.
        for (const MemberEntry& entry : it->second->entries) {
          // The static test comes first, so a static name on a near base is not recorded and
          // cannot hide an instance member of a farther one.
          if (entry.isStatic || !seen.insert(entry.name).second) continue;
          surface.members.push_back(Describe(entry, it->second->name));
        }
      }
    }
    classes.push_back(std::move(surface));
  }
  return classes;
}

const char* KindName(MemberSurface::Kind kind) {
  switch (kind) {
    case MemberSurface::Kind::kMethod:
      return "method";
    case MemberSurface::Kind::kFunction:
      return "function";
    case MemberSurface::Kind::kProperty:
      return "property";
    case MemberSurface::Kind::kStaticProperty:
      return "static property";
  }
  // Reached only by a value outside the enumerators.
  return "member";
}

std::string AccessText(const MemberSurface& member) {
  if (member.kind != MemberSurface::Kind::kProperty && member.kind != MemberSurface::Kind::kStaticProperty) {
    return KindName(member.kind);
  }
  if (member.readable && member.writable) return "read/write";
  return member.readable ? "read-only" : "write-only";
}

}  // namespace bridge
