/*
 * Turns a broken-down time into text by walking a pattern from left to right. FormatDateTime picks
 * the pattern: an empty one means "G", a single character is looked up among the standard
 * patterns, and anything longer is taken as custom. FormatCustom then copies literals and hands
 * runs of one field letter to AppendField, which adds to the same output string. A pattern error
 * leaves as an exception, so the caller never gets partial text.
 */
#include "framework/core/date_format.h"

#include <fmt/format.h>

#include <ctime>
#include <stdexcept>

namespace CorvaneFramework {

namespace {

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// An empty result means that the letter names no standard pattern, which FormatDateTime turns into
// an exception. The views refer to string literals, so they stay valid after the return.
std::string_view StandardPattern(char c) {
  switch (c) {
    case 'd':
      return "MM/dd/yyyy";
    case 'D':
      return "dddd, dd MMMM yyyy";
    case 'f':
      return "dddd, dd MMMM yyyy HH:mm";
    case 'F':
      return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g':
      return "MM/dd/yyyy HH:mm";
    case 'G':
      return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M':
      return "MMMM dd";
    case 'o':
    case 'O':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffzzz";
    case 's':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'y':
    case 'Y':
      return "yyyy MMMM";
    default:
      return {};
  }
}

// Counts the equal characters from pos on, which must lie inside the format: "yyyy-MM" at 0 gives
// 4.
std::size_t RepeatCount(std::string_view format, std::size_t pos) {
  std::size_t end = pos;
  while (end < format.size() && format[end] == format[pos]) ++end;
  return end - pos;
}

// Fills with zeros on the left but never cuts: 7 at width 2 gives "07", and 2024 at width 3 stays
// "2024".
std::string Padded(long value, std::size_t width) {
  return fmt::format("{:0{}}", value, width);
}

// The sign is taken off first so that hours and minutes divide as positive numbers: -210 with
// count 3 gives a total of 210 and the text "-03:30". Counts 1 and 2 leave the minutes out.
std::string Offset(int minutes, std::size_t count) {
  const char sign = minutes < 0 ? '-' : '+';
  const int total = minutes < 0 ? -minutes : minutes;
  if (count == 1) return fmt::format("{}{}", sign, total / 60);
  if (count == 2) return fmt::format("{}{:02}", sign, total / 60);
  return fmt::format("{}{:02}:{:02}", sign, total / 60, total % 60);
}

void AppendField(const DateTimeParts& t, char letter, std::size_t count, std::string& out) {
  switch (letter) {
    case 'y': {
      // Up to two letters keep only the last two digits: 2005 gives "5" for "y" and "05" for "yy",
      // but "2005" for "yyy".
      const long year = count <= 2 ? t.year % 100 : t.year;
      out += Padded(year, count);
      break;
    }
    case 'M':
      if (count <= 2) {
        out += Padded(t.month, count);
      } else {
        const std::string name = kMonthNames[(t.month - 1) % 12];
        out += count == 3 ? name.substr(0, 3) : name;
      }
      break;
    case 'd':
      if (count <= 2) {
        out += Padded(t.day, count);
      } else {
        const std::string name = kDayNames[t.weekday % 7];
        out += count == 3 ? name.substr(0, 3) : name;
      }
      break;
    case 'h': {
      // Hours 0 and 12 both leave remainder 0 and read as 12, while 15 reads as 3.
      const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
      out += Padded(hour12, count >= 2 ? 2 : 1);
      break;
    }
    case 'H':
      out += Padded(t.hour, count >= 2 ? 2 : 1);
      break;
    case 'm':
      out += Padded(t.minute, count >= 2 ? 2 : 1);
      break;
    case 's':
      out += Padded(t.second, count >= 2 ? 2 : 1);
      break;
    case 'f':
    case 'F': {
      if (count > 7) throw std::invalid_argument("date format has more than seven fraction digits");
      // Padding to seven digits before the cut keeps the leading zeros: ticks of 50000 become
      // "0050000", so "fff" gives "005". Digits past the count are cut off, not rounded.
      std::string digits = Padded(t.ticks, 7).substr(0, count);
      if (letter == 'F') {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        // A trailing separator before an empty fraction is dropped too, as "ss.FFF" at a whole second reads.
        if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
      }
      out += digits;
      break;
    }
    case 't': {
      const char* designator = t.hour < 12 ? "AM" : "PM";
      out += count == 1 ? std::string(1, designator[0]) : std::string(designator);
      break;
    }
    case 'z':
      out += Offset(t.utcOffsetMinutes, count > 3 ? 3 : count);
      break;
    case 'K':
      out += Offset(t.utcOffsetMinutes, 3);
      break;
    case 'g':
      out += "A.D.";
      break;
    default:
      out.append(count, letter);
  }
}

// Must list the same letters as the cases in AppendField. A letter missing here would be copied as
// literal text, and one missing there would come out as itself.
bool IsField(char c) {
  switch (c) {
    case 'y':
    case 'M':
    case 'd':
    case 'h':
    case 'H':
    case 'm':
    case 's':
    case 'f':
    case 'F':
    case 't':
    case 'z':
    case 'K':
    case 'g':
      return true;
    default:
      return false;
  }
}

// Each branch moves i past what it has used, which is what ends the loop. At 9:05, "HH:mm" is read
// as a run of two, a copied colon and another run of two, giving "09:05".
std::string FormatCustom(const DateTimeParts& t, std::string_view format) {
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos)
        throw std::invalid_argument("date format has an unterminated quote");
      // Text between quotes is copied as it stands, so field letters and backslashes have no
      // meaning there, and an empty pair adds nothing.
      out.append(format.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\') {
      if (i + 1 >= format.size()) throw std::invalid_argument("date format ends with an escape");
      out += format[i + 1];
      i += 2;
    } else if (c == '%') {
      if (i + 1 >= format.size() || format[i + 1] == '%') {
        throw std::invalid_argument("date format has a lone '%'");
      }
      ++i;  // "%h" is the single field "h"; the next letter is read as a field of length one
      if (IsField(format[i])) {
        // Only one letter is used up, so in "%hh" the second "h" starts a run of its own.
        AppendField(t, format[i], 1, out);
      } else {
        out += format[i];
      }
      ++i;
    } else if (IsField(c)) {
      const std::size_t count = RepeatCount(format, i);
      AppendField(t, c, count, out);
      i += count;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

DateTimeParts DateTimeParts::Local(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Rounding down, not towards zero, keeps the fraction from going negative before 1970: -0.25 s
  // becomes -1 s with 0.75 s left over.
  const auto seconds = floor<std::chrono::seconds>(when);
  const std::time_t raw = system_clock::to_time_t(seconds);
  std::tm local{};
  // Fills the caller's own struct, whereas localtime would share a static one between threads.
  localtime_r(&raw, &local);
  DateTimeParts parts;
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  parts.hour = local.tm_hour;
  parts.minute = local.tm_min;
  parts.second = local.tm_sec;
  parts.weekday = local.tm_wday;
  // One tick is 100 ns, so a remainder of 0.25 s, or 250000000 ns, gives 2500000.
  parts.ticks = static_cast<int>(duration_cast<nanoseconds>(when - seconds).count() / 100);
  parts.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return parts;
}

std::string FormatDateTime(const DateTimeParts& time, std::string_view format) {
  if (format.empty()) return FormatCustom(time, StandardPattern('G'));
  if (format.size() == 1) {
    // A single character is not read as a custom field: "d" gives the whole date, and the day
    // number alone needs "%d".
    const std::string_view standard = StandardPattern(format[0]);
    if (standard.empty()) throw std::invalid_argument(fmt::format("unknown date format '{}'", format));
    return FormatCustom(time, standard);
  }
  return FormatCustom(time, format);
}

}  // namespace CorvaneFramework
