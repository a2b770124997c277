/*
 * Checks string trimming, date formatting and the platform helpers against literal expected
 * values. The pattern tests share one fixed moment and change at most its hour, so their results
 * do not depend on the clock. GetDate reads the current time, so only the shape of its text is
 * tested.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/corvane_util.h"
#include "framework/core/date_format.h"
#include "framework/core/string_util.h"

namespace CorvaneFramework {
namespace {

TEST(StringUtilTest, TrimRemovesOnlyTheGivenCharacterAtBothEnds) {
  struct Case {
    std::string in;
    char c;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"//a/b//", '/', "a/b"}, {"////", '/', ""},   {"", '/', ""},  {"abc", '/', "abc"},
      {" a ", '/', " a "},     {"xxaxx", 'x', "a"}, {"/", '/', ""}, {"a/", '/', "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringUtil::Trim(c.in, c.c), c.out) << c.in;
}

// 2026-03-05 (a Thursday) 13:07:09.0456789, UTC+08:00
DateTimeParts Afternoon() {
  DateTimeParts t;
  t.year = 2026;
  t.month = 3;
  t.day = 5;
  t.hour = 13;
  t.minute = 7;
  t.second = 9;
  // Counts units of 0.1 microsecond: 456789 prints as .0456789, so the leading zero has to come
  // from padding to seven digits.
  t.ticks = 456789;
  t.weekday = 4;
  t.utcOffsetMinutes = 8 * 60;
  return t;
}

TEST(DateFormatTest, CustomAndStandardPatterns) {
  struct Case {
    const char* format;
    const char* text;
  };
  // Shorter fractions are cut, not rounded: .0456789 gives 045 under fff. A lone letter selects a
  // standard pattern, so a single custom h is written %h. The empty pattern gives the same text as
  // G.
  const std::vector<Case> cases = {
      {"yyyy-MM-dd hh:mm:ss,fff", "2026-03-05 01:07:09,045"},
      {"yyyy-MM-dd HH:mm:ss", "2026-03-05 13:07:09"},
      {"yyyyMMdd", "20260305"},
      {"yy/M/d h:m:s tt", "26/3/5 1:7:9 PM"},
      {"ddd, dd MMM yyyy", "Thu, 05 Mar 2026"},
      {"dddd MMMM", "Thursday March"},
      {"HH:mm:ss.fffffff", "13:07:09.0456789"},
      {"ss.FFF", "09.045"},
      {"'at' HH\\h", "at 13h"},
      {"\"quoted: \"H", "quoted: 13"},
      {"%h", "1"},
      {"zzz", "+08:00"},
      {"G", "03/05/2026 13:07:09"},
      {"d", "03/05/2026"},
      {"T", "13:07:09"},
      {"", "03/05/2026 13:07:09"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(Afternoon(), c.format), c.text) << c.format;
}

TEST(DateFormatTest, MidnightAndNoonOnTheTwelveHourClock) {
  DateTimeParts t = Afternoon();
  // Hours 0 and 12 both print as 12, so only tt tells them apart.
  t.hour = 0;
  EXPECT_EQ(FormatDateTime(t, "hh tt"), "12 AM");
  t.hour = 12;
  EXPECT_EQ(FormatDateTime(t, "hh tt"), "12 PM");
}

TEST(DateFormatTest, BrokenPatternsAreRefused) {
  // In order: an unclosed quote, an escape with nothing after it, a percent sign with no
  // specifier, an unknown letter, and eight fraction digits where seven is the limit.
  for (const char* format : {"'open", "yyyy\\", "%", "Q", "ffffffff"}) {
    EXPECT_THROW(FormatDateTime(Afternoon(), format), std::invalid_argument) << format;
  }
}

TEST(CorvaneUtilTest, DateOfNowAndPlatformFlag) {
  EXPECT_TRUE(std::regex_match(CorvaneUtil::GetDate("yyyy-MM-dd HH:mm:ss"),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  EXPECT_EQ(CorvaneUtil::GetPlatformFlag(), "Android");
}

}  // namespace
}  // namespace CorvaneFramework
