#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace CorvaneFramework {

// A broken-down local time, precise to 100 ns, with its offset from UTC.
struct DateTimeParts {
  int year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int ticks = 0;    // 0..9999999, the fraction of the second in 100 ns steps
  int weekday = 1;  // 0 = Sunday
  int utcOffsetMinutes = 0;

  static DateTimeParts Local(std::chrono::system_clock::time_point when);
  static DateTimeParts Now() { return Local(std::chrono::system_clock::now()); }
};

// Formats a time with the custom and standard date patterns scripts use ("yyyy-MM-dd hh:mm:ss,fff", "G",
// "HH:mm", quoted literals, "\\" escapes, "%h"), spelled with the invariant culture's names. A pattern
// that cannot be formatted (an unterminated quote, a lone "%" or "\\", an unknown one-letter standard
// pattern) raises std::invalid_argument.
std::string FormatDateTime(const DateTimeParts& time, std::string_view format);

}  // namespace CorvaneFramework
