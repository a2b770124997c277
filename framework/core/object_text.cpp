/*
 * Turns a type-erased payload into text by trying known types one after another and falling back
 * to the type's name. std::any_cast matches the exact stored type without conversions, so each
 * supported type needs its own attempt.
 */
#include "framework/core/object_text.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace CorvaneFramework {

namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

template <typename T>
bool NumberText(const Object& value, std::string& out) {
  if (const T* v = std::any_cast<T>(&value)) {
    std::ostringstream text;
    // Default stream formatting keeps six significant digits, so a double of 1234567.0 comes out
    // as "1.23457e+06".
    text << *v;
    out = text.str();
    return true;
  }
  return false;
}

}  // namespace

std::string ObjectToString(const Object& value) {
  if (!value.has_value()) return "null";
  if (const auto* s = std::any_cast<std::string>(&value)) return *s;
  if (const auto* c = std::any_cast<const char*>(&value)) return *c ? std::string(*c) : std::string("null");
  if (const auto* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
  std::string out;
  if (NumberText<int>(value, out) || NumberText<long>(value, out) || NumberText<long long>(value, out) ||
      NumberText<unsigned>(value, out) || NumberText<std::int64_t>(value, out) ||
      NumberText<float>(value, out) || NumberText<double>(value, out)) {
    return out;
  }
  // A stored short, for example, matches none of the attempts above and yields "short", not its
  // value.
  return TypeName(value.type());
}

}  // namespace CorvaneFramework
