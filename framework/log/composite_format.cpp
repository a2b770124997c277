/*
 * Expands composite formats in one pass from left to right. CompositeFormat copies literal text,
 * cuts out each brace item and has ParseItem split it into index, width and format string; Render
 * then picks the formatting by the argument's stored type, and the result is padded and appended.
 * A format string ignored by texts can still be an error for numbers. No state is kept between
 * calls, and every fault goes through Fail, which throws with the whole format in its message.
 */
#include "framework/log/composite_format.h"

#include <charconv>
#include <cstdlib>

namespace CorvaneFramework {
namespace {

// Same ceilings as the composite formats the scripts were written against, so a runaway width cannot
// allocate gigabytes.
constexpr long kMaxIndex = 1000000;
constexpr long kMaxWidth = 1000000;

[[noreturn]] void Fail(std::string_view format, std::string_view reason) {
  throw FormatException(fmt::format("format failed for '{}': {}", format, reason));
}

struct Item {
  std::size_t index = 0;
  long width = 0;  // negative: left-aligned
  // A view into the caller's format, valid only as long as that text. It is empty for both "{0}"
  // and "{0:}".
  std::string_view spec;
};

// Parses the inside of one "{...}" item (without the braces).
Item ParseItem(std::string_view format, std::string_view body) {
  // For "{1,-8:F2}" the body "1,-8:F2" yields index 1, width -8 and spec "F2". Spaces are skipped
  // around the index and the width, but not between the minus sign and its digits.
  Item item;
  std::size_t pos = 0;
  while (pos < body.size() && body[pos] == ' ') ++pos;
  std::size_t digits = pos;
  while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9') ++digits;
  if (digits == pos) Fail(format, "a format item needs an argument index");
  long index = 0;
  auto [ptr, ec] = std::from_chars(body.data() + pos, body.data() + digits, index);
  // from_chars reports a number too big for long through ec, so an endless row of digits fails
  // here instead of wrapping to a small index.
  if (ec != std::errc() || index >= kMaxIndex) Fail(format, "argument index too large");
  item.index = static_cast<std::size_t>(index);
  pos = digits;
  while (pos < body.size() && body[pos] == ' ') ++pos;
  if (pos < body.size() && body[pos] == ',') {
    ++pos;
    while (pos < body.size() && body[pos] == ' ') ++pos;
    bool left = pos < body.size() && body[pos] == '-';
    if (left) ++pos;
    std::size_t end = pos;
    while (end < body.size() && body[end] >= '0' && body[end] <= '9') ++end;
    if (end == pos) Fail(format, "an alignment needs a width");
    long width = 0;
    auto [p2, ec2] = std::from_chars(body.data() + pos, body.data() + end, width);
    if (ec2 != std::errc() || width >= kMaxWidth) Fail(format, "alignment width too large");
    item.width = left ? -width : width;
    pos = end;
    while (pos < body.size() && body[pos] == ' ') ++pos;
  }
  if (pos < body.size()) {
    if (body[pos] != ':') Fail(format, "unexpected character in a format item");
    // Everything after the colon is kept, spaces included, so "{0: F2}" has the spec " F2", which
    // is refused for numbers.
    item.spec = body.substr(pos + 1);
  }
  return item;
}

// Precision digits of a standard numeric format ("F2" -> 2), or fallback when none is given.
int Precision(std::string_view format, std::string_view spec, int fallback) {
  // Callers pass a non-empty spec, whose first character is the format letter.
  if (spec.size() == 1) return fallback;
  int precision = 0;
  auto [ptr, ec] = std::from_chars(spec.data() + 1, spec.data() + spec.size(), precision);
  // "F2x" stops before the end of the spec and "F100" exceeds 99, so both are refused.
  if (ec != std::errc() || ptr != spec.data() + spec.size() || precision > 99) {
    Fail(format, fmt::format("unsupported format '{}'", spec));
  }
  return precision;
}

// Digit grouping with "," every three integer digits, as the "N" format shows numbers.
std::string Grouped(std::string text) {
  // In "-1234567.50" the point is at 8, so commas go in at 5 and then 2, giving "-1,234,567.50".
  // Working from right to left keeps the earlier positions valid. The position is signed because
  // it can drop below zero, and stopping at start prevents "-,123".
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  std::size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(end) - 3; at > static_cast<std::ptrdiff_t>(start);
       at -= 3) {
    text.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return text;
}

// Handles only the formats that apply to integers alone. An empty result means the letter is not
// one of these, and Render then tries FormatNumber; a handled value always gives at least one
// digit.
template <typename Int>
std::string FormatInteger(std::string_view format, Int value, std::string_view spec) {
  const char kind = spec[0];
  switch (kind) {
    case 'D':
    case 'd': {
      const int digits = Precision(format, spec, 0);
      if constexpr (std::is_signed_v<Int>) {
        if (value < 0) {
          // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose positive
          // counterpart does not fit the signed type. The sign is written apart so that the digits
          // alone are counted: -42 with "D5" gives "-00042".
          const std::uint64_t magnitude = std::uint64_t{0} - static_cast<std::uint64_t>(value);
          return fmt::format("-{:0{}}", magnitude, digits);
        }
      }
      return fmt::format("{:0{}}", value, digits);
    }
    case 'X':
      // Negative values appear in two's complement. Integer arguments are stored with 64 bits, so
      // -1 gives sixteen F digits, while 255 with "X4" gives "00FF".
      return fmt::format("{:0{}X}", static_cast<std::make_unsigned_t<Int>>(value),
                         Precision(format, spec, 0));
    case 'x':
      return fmt::format("{:0{}x}", static_cast<std::make_unsigned_t<Int>>(value),
                         Precision(format, spec, 0));
    default:
      return {};
  }
}

std::string FormatNumber(std::string_view format, double value, std::string_view spec) {
  switch (spec[0]) {
    case 'F':
    case 'f':
      return fmt::format("{:.{}f}", value, Precision(format, spec, 2));
    case 'N':
    case 'n':
      return Grouped(fmt::format("{:.{}f}", value, Precision(format, spec, 2)));
    case 'E':
      return fmt::format("{:.{}E}", value, Precision(format, spec, 6));
    case 'e':
      return fmt::format("{:.{}e}", value, Precision(format, spec, 6));
    case 'G':
    case 'g':
      // A bare "G" gives the shortest text that reads back as the same double; with a number, as
      // in "G3", that many significant digits are used.
      if (spec.size() == 1) return fmt::format("{}", value);
      return fmt::format("{:.{}g}", value, Precision(format, spec, 0));
    case 'P':
    case 'p':
      // 0.256 with "P" becomes "25.60 %": the value is scaled by 100 and shown with two decimals
      // by default.
      return fmt::format("{:.{}f} %", value * 100.0, Precision(format, spec, 2));
    default:
      // Digit patterns such as "0.00" also end here, since only the letters above are supported.
      Fail(format, fmt::format("unsupported format '{}'", spec));
  }
}

std::string Render(std::string_view format, const FormatArg& arg, std::string_view spec) {
  return std::visit(
      [&](const auto& value) -> std::string {
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
          // Texts ignore format strings, as plain objects do.
          return std::string(value);
        } else if constexpr (std::is_floating_point_v<V>) {
          if (spec.empty()) return fmt::format("{}", value);
          return FormatNumber(format, static_cast<double>(value), spec);
        } else {
          if (spec.empty()) return fmt::format("{}", value);
          std::string text = FormatInteger(format, value, spec);
          if (!text.empty()) return text;
          // Lets integers use the remaining letters: 1234567 with "N0" gives "1,234,567". The
          // conversion to double is exact for magnitudes up to 2^53.
          return FormatNumber(format, static_cast<double>(value), spec);
        }
      },
      arg.value());
}

}  // namespace

std::string CompositeFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos];
    if (c == '}') {
      // A doubled brace is tested before the error, so "}}" gives one literal brace and a lone one
      // fails.
      if (pos + 1 < format.size() && format[pos + 1] == '}') {
        out.push_back('}');
        pos += 2;
        continue;
      }
      Fail(format, "unmatched '}'");
    }
    if (c != '{') {
      std::size_t next = format.find_first_of("{}", pos);
      if (next == std::string_view::npos) next = format.size();
      out.append(format.substr(pos, next - pos));
      pos = next;
      continue;
    }
    if (pos + 1 < format.size() && format[pos + 1] == '{') {
      out.push_back('{');
      pos += 2;
      continue;
    }
    // Looking for either brace refuses nesting: in "{0:{1}}" the second opening brace is met
    // first. In "{0}}}" the item ends at the first closing brace and the other two become a
    // literal one.
    std::size_t close = format.find_first_of("{}", pos + 1);
    if (close == std::string_view::npos || format[close] != '}') Fail(format, "unmatched '{'");
    Item item = ParseItem(format, format.substr(pos + 1, close - pos - 1));
    // Must come before the argument is fetched, because indexing from begin() does no bounds
    // check.
    if (item.index >= args.size()) {
      Fail(format, fmt::format("index {} has no argument ({} given)", item.index, args.size()));
    }
    std::string text = Render(format, args.begin()[item.index], item.spec);
    // The width is a minimum, so longer text is never cut: 42 gives "   42" with width 5 and "42
    // " with -5. It counts bytes, so a two-byte UTF-8 character uses up two places.
    const std::size_t width = static_cast<std::size_t>(item.width < 0 ? -item.width : item.width);
    if (text.size() < width && item.width > 0) out.append(width - text.size(), ' ');
    out.append(text);
    if (text.size() < width && item.width < 0) out.append(width - text.size(), ' ');
    pos = close + 1;
  }
  return out;
}

}  // namespace CorvaneFramework
