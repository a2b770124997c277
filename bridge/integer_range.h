#pragma once

// Whether a Lua number converts to an integer type without undefined behaviour: finite, not NaN, and
// within the type once truncated. The bounds are powers of two, so they are exact as doubles; comparing
// with static_cast<double>(max) instead would let 2^63 through for 64-bit types (max rounds up to it).

#include <cmath>
#include <concepts>
#include <limits>
#include <stdexcept>

namespace bridge {

template <std::integral T>
constexpr bool InIntegerRange(double n) {
  constexpr double upper = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;  // 2^digits
  constexpr double lower = static_cast<double>(std::numeric_limits<T>::lowest());             // 0 or -2^digits
  // Truncation toward zero keeps (lower - 1, upper) in range (lower - 1 rounds to lower for 64-bit types,
  // hence both tests); NaN fails every comparison.
  return (n >= lower || n > lower - 1.0) && n < upper;
}

// Thrown by binding code that converts a number itself (after choosing a form by its value, say): the
// binder reports it as "argument N expected number in range of the integer type" like its own checks.
struct RangeError {
  int argument;  // 1-based among the Lua arguments of the call; 0 for a property's value
};

template <std::integral T>
T IntegerArg(double n, int argument) {
  if (!InIntegerRange<T>(n)) throw RangeError{argument};
  return static_cast<T>(n);
}

}  // namespace bridge
