/*
 * Runs the formatter over tables of format strings. The rows of the good table share one argument
 * list, so the number in an item picks the value, and the expected text shows position, width,
 * format code and brace escaping. A second table holds formats that must throw, and the last test
 * covers the text forms of single values outside a format.
 */
#include "framework/log/composite_format.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace CorvaneFramework {
namespace {

struct Named {
  std::string ToString() const { return "named"; }
};

TEST(CompositeFormat, ReplacesItemsByPositionAndEscapesBraces) {
  struct Case {
    std::string format;
    std::string expected;
  };
  const std::string text = "abc";
  const Case cases[] = {
      {"no items", "no items"},
      {"{0}", "abc"},
      {"{1}-{0}-{1}", "7-abc-7"},
      {"{{0}}", "{0}"},
      {"{{{0}}}", "{abc}"},
      {"a}}b{{c", "a}b{c"},
      {"[{0,5}]", "[  abc]"},
      {"[{0,-5}]", "[abc  ]"},
      {"[{1,3}]", "[  7]"},
      {"{1:D3}", "007"},
      {"{3:D3}", "-007"},
      {"{1:X}", "7"},
      {"{4:x4}", "00ff"},
      {"{2:F2}", "1.50"},
      {"{2:F}", "1.50"},
      {"{5:N0}", "1,234,567"},
      {"{6}|{7}|{8}", "True|x|named"},
      {"{0:F2}", "abc"},
      {"{2}", "1.5"},
      {"{9}|{9:F3}", "0.1|0.100"},
  };
  for (const Case& c : cases) {
    // Digit counts can be traced by index: {3:D3} picks -7 and gives -007, so the sign is not one
    // of the three digits, while {4:x4} pads 255 from ff to 00ff.
    EXPECT_EQ(CompositeFormat(c.format, {text, 7, 1.5, -7, 255u, 1234567, true, 'x', Named{}, 0.1f}),
              c.expected)
        << c.format;
  }
}

TEST(CompositeFormat, RejectsBadFormatsWithoutPartialOutput) {
  const char* const bad[] = {"{2}",  "{0} {2}", "{",     "}",     "a{0",         "{}",        "{x}",
                             "{-1}", "{0,}",    "{0:Q}", "{0;1}", "{0,9999999}", "{99999999}"};
  for (const char* format : bad) {
    // Two arguments make 0 and 1 the valid numbers, so {2} is well formed and still rejected.
    EXPECT_THROW(CompositeFormat(format, {1, 2}), FormatException) << format;
  }
  try {
    CompositeFormat("value {3}", {1});
    FAIL();
  } catch (const FormatException& e) {
    EXPECT_NE(std::string(e.what()).find("value {3}"), std::string::npos) << e.what();
  }
}

TEST(CompositeFormat, TextFormsOfValues) {
  EXPECT_EQ(ToLogText(false), "False");
  EXPECT_EQ(ToLogText(std::runtime_error("boom")), "boom");
  EXPECT_EQ(ToLogText(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(ToLogText(0.1), "0.1");
  EXPECT_EQ(ToLogText(-3), "-3");
  EXPECT_EQ(ToLogText(Named{}), "named");
}

}  // namespace
}  // namespace CorvaneFramework
