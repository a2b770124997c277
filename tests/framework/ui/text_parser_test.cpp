// The rich-text markup reader: segments, their attributes, the tags it logs about and the ones it refuses.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/ui/markup/text_parser.h"

namespace CorvaneFramework {
namespace {

// Turns parsed segments into short strings, so a whole parse can be compared with one literal in a
// table. Parse runs the text through a TextParser, hands its warnings to the caller's list if
// there is one, and joins what Describe returns for each segment in order. Refused tags, LabelInfo
// and TextInfo are checked directly, since an exception, a label's parts and the filling of
// defaults do not show in that string.
std::string Describe(const TextInfo& s) {
  std::string out = "[" + s.Text;
  // Color::Clear() stands for no colour set, so the colour is printed only when it differs. Opaque
  // black still prints, as c0,0,0,255.
  if (!(s.Color == engine::Color::Clear())) {
    // Adding 0.5 before the cast rounds to the nearest byte instead of cutting down, so an alpha
    // of 80 in hex comes back as 128.
    out += " c" + std::to_string(static_cast<int>(s.Color.r * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(s.Color.g * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(s.Color.b * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(s.Color.a * 255 + 0.5f));
  }
  // A size of 0 counts as unset and is left out.
  if (s.FontSize) out += " s" + std::to_string(s.FontSize);
  if (s.UnderLine) out += " u";
  return out + "]";
}

std::string Parse(const std::string& text, std::vector<std::string>* warnings = nullptr) {
  TextParser parser(text, [&](const std::string& w) {
    if (warnings) warnings->push_back(w);
  });
  std::string out;
  for (const TextInfo& s : parser.GetResult()) out += Describe(s);
  return out;
}

TEST(TextParser, SplitsMarkupIntoStyledSegments) {
  struct Case {
    const char* text;
    const char* segments;
  } cases[] = {
      {"plain", "[plain]"},
      {"", "[]"},
      {"a<b>x", "[a<b>x]"},
      {"a<b", "[a<b]"},
      {"ab<color=#FF0000>cd</color>ef", "[ab][cd c255,0,0,255][ef]"},
      {"<COLOR=#00FF0080>x</color>", "[x c0,255,0,128]"},
      {"<size=20><u>x</u></size>", "[x s20 u]"},
      {"<color=#FF0000><color=#00FF00>x</color></color>", "[x c255,0,0,255]"},  // the outer tag wins
      {"<u>a\nb</u>", "[<u>a\nb</u>]"},
      {"<color=FF0000>x</color>", "[x]"},      // six characters: no colour
      {"<color=#FF00>x</color>", "[x]"},       // four characters: no colour
      {"<size>x</size>", "[x]"},               // no value: size unset
      {"<b>x</b>y<i>z", "[x][y<i>z]"},         // the unclosed tail once
      {"<b>x</b>y<i>z</i>", "[x][y][z]"},
      {"中<u>文</u>字", "[中][文 u][字]"},
      {"<color=#000000>x</color>", "[x c0,0,0,255]"},  // opaque black is a colour
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.segments) << c.text;
}

TEST(TextParser, AMismatchedCloseIsLoggedAndParsingGoesOn) {
  std::vector<std::string> warnings;
  // The x inside the mismatched pair is dropped; only the text after the bad close survives.
  EXPECT_EQ(Parse("<b>x</i>y", &warnings), "[y]");
  EXPECT_EQ(warnings, std::vector<std::string>{"broken label: i"});
}

TEST(TextParser, MalformedTagsAreRefusedWhole) {
  for (const char* text : {"</b>x</b>", "<color>x</color>", "<color=#GG0000>x</color>", "<size=abc>x</size>",
                           "<size=99999999999>x</size>"}) {
    // The constructor itself must throw; GetResult is not called here.
    EXPECT_THROW(TextParser{text}, std::invalid_argument) << text;
  }
}

TEST(TextParser, LongLinesAndManyTagsParseWithoutRecursion) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<u>x</u>";
  TextParser parser(text);
  EXPECT_EQ(parser.GetResult().size(), 20000u);
  // With no closing bracket anywhere, all 200000 characters must come back as one plain segment.
  EXPECT_EQ(Parse(std::string(200000, '<')), "[" + std::string(200000, '<') + "]");
}

TEST(LabelInfo, ReadsNameAndValue) {
  struct Case {
    const char* tag;
    const char* name;
    const char* value;  // null: none
  } cases[] = {{"<color=#fff>", "color", "#fff"}, {"</color>", "color", nullptr}, {"<u>", "u", nullptr},
               {"<a=b=c>", "a", "b=c"},           {"<>>", "", nullptr}};
  for (const Case& c : cases) {
    LabelInfo label(c.tag, 3, 4);
    EXPECT_EQ(label.LabelName, c.name) << c.tag;
    EXPECT_EQ(label.LabelValue.has_value(), c.value != nullptr) << c.tag;
    // EXPECT lets the loop go on after a has_value mismatch, so both sides are tested before
    // either is dereferenced.
    if (c.value && label.LabelValue) {
      EXPECT_EQ(*label.LabelValue, c.value) << c.tag;
    }
  }
  // The two tags differ in case, value and closing slash, yet must count as the same label.
  EXPECT_TRUE(LabelInfo("<Size=3>", 0, 8).SameLabel(LabelInfo("</SIZE>", 9, 7)));
}

TEST(TextInfo, DefaultsFillOnlyWhatIsUnset) {
  TextInfo plain, sized;
  sized.FontSize = 30;
  plain.AddDefaultAttribute(24, engine::Color::White());
  sized.AddDefaultAttribute(24, engine::Color::White());
  EXPECT_EQ(plain.FontSize, 24);
  EXPECT_EQ(plain.Color, engine::Color::White());
  EXPECT_EQ(sized.FontSize, 30);
}

}  // namespace
}  // namespace CorvaneFramework
