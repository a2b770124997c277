#pragma once

// What a state offers scripts, read from the binder's own records: every registered class in
// registration order with its members, for checking the surface against what scripts are promised and
// for writing its reference. No Lua headers.

#include <string>
#include <vector>

namespace bridge {

class LuaState;

struct MemberSurface {
  enum class Kind { kMethod, kFunction, kProperty, kStaticProperty };
  std::string name;
  Kind kind = Kind::kMethod;
  bool readable = false;   // properties only
  bool writable = false;   // properties only
  int overloads = 0;       // methods and functions only
  std::string declaredBy;  // the class that registered it (a base for inherited members)
};

struct ClassSurface {
  std::string name;                    // full Lua name: "CorvaneFramework.LuaHelper", "View"
  std::string source;                  // label of the registering subsystem; empty when none was set
  bool isStatic = false;               // a table of static members only
  bool constructible = false;          // T(...) and T.New(...) construct
  std::vector<std::string> bases;      // registered bases, nearest first, each once
  std::vector<MemberSurface> members;  // own members in registration order, then inherited ones
};

std::vector<ClassSurface> RegisteredClasses(const LuaState& state);

const char* KindName(MemberSurface::Kind kind);
// "read/write", "read-only" or "write-only" for properties; "method"/"function" otherwise.
std::string AccessText(const MemberSurface& member);

}  // namespace bridge
