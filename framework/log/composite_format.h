#pragma once

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace CorvaneFramework {

// A composite format that cannot be applied: a placeholder naming a missing argument, an unbalanced brace,
// a bad index or width, or a format item this framework does not support.
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text form of any value the logger is handed: strings as they are, booleans as "True"/"False",
// numbers in their shortest round-trip form, exceptions by their message, objects by their ToString().
template <typename T>
std::string ToLogText(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<U, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_pointer_v<U> &&
                       std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char>) {
    return value == nullptr ? std::string() : std::string(value);
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_arithmetic_v<U>) {
    return fmt::format("{}", value);
  } else if constexpr (std::is_base_of_v<std::exception, U>) {
    return value.what();
  } else if constexpr (requires {
                         { value.ToString() } -> std::convertible_to<std::string>;
                       }) {
    return value.ToString();
  } else {
    return fmt::format("{}", value);
  }
}

// One argument of a composite format. Numbers keep their value so that format items such as "{0:F2}" or
// "{0:X}" can apply to them; everything else is reduced to its text form.
class FormatArg {
 public:
  using Value = std::variant<std::string, std::string_view, std::int64_t, std::uint64_t, double, float>;

  template <typename T>
  FormatArg(const T& value) : value_(Convert(value)) {}  // NOLINT: implicit by design

  const Value& value() const { return value_; }

 private:
  template <typename T>
  static Value Convert(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, char>) {
      return ToLogText(value);
    } else if constexpr (std::is_pointer_v<U>) {
      return ToLogText(value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
      // Arguments live until the end of the full expression that formats them, so a view is enough.
      return std::string_view(value);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
      return static_cast<std::int64_t>(value);
    } else if constexpr (std::is_integral_v<U>) {
      return static_cast<std::uint64_t>(value);
    } else if constexpr (std::is_same_v<U, float>) {
      // Kept as float so that its text is the float's own shortest form ("0.1", not "0.10000000149...").
      return value;
    } else if constexpr (std::is_floating_point_v<U>) {
      return static_cast<double>(value);
    } else {
      return ToLogText(value);
    }
  }

  Value value_;
};

// Applies a composite format: "{index[,alignment][:formatString]}" items replaced by the text forms of
// the arguments, "{{" and "}}" standing for literal braces. Throws FormatException for any fault in the
// format, including an item whose index has no argument; nothing is returned half-formatted.
std::string CompositeFormat(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace CorvaneFramework
