/*
 * Runs a table of byte strings through DecodeUtf8 and compares the results byte for byte:
 * well-formed text must come back unchanged, and ill-formed parts must turn into replacement
 * characters.
 */
#include "framework/network/socket/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Decode(const std::string& bytes) {
  return CorvaneFramework::DecodeUtf8(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(Utf8Text, KeepsWellFormedTextAndReplacesEachIllFormedPartOnce) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string in, out;
  };
  // A cut-off sequence that began well, such as E4 BD, gives one replacement; ED A0 80 goes wrong
  // at its second byte, so each of its three bytes gives one.
  const std::vector<Case> cases = {
      {"ascii", "login", "login"},
      {"two, three and four bytes", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80",
       "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80"},
      {"lone continuation",
       "a\x80"
       "b",
       "a" + r + "b"},
      {"overlong lead", "\xC0\xAF", r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"truncated at the end", "ab\xE4\xBD", "ab" + r},
      {"truncated before ascii", "\xF0\x9F\x98(", r + "("},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"invalid lead", "\xFF\xFE", r + r},
      {"zero bytes are characters", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.name;
}

}  // namespace
