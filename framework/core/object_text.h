#pragma once

#include <any>
#include <string>

namespace CorvaneFramework {

// Script-facing payloads ("object" in the framework's vocabulary) travel as std::any.
using Object = std::any;

// Text form of a payload: strings as they are, numbers and booleans in their usual spelling, anything else
// by its type name, which is what a caller printing an unknown object expects to see.
std::string ObjectToString(const Object& value);

}  // namespace CorvaneFramework
