// The small tag markup of rich paragraphs: "<color=#RRGGBB[AA]>", "<size=N>", "<u>" and closing tags split
// a string into styled segments. Hand-written scanners with shortest-match tag rules (a tag ends at the
// first ">" after at least one character, never across a line break), so very long lines cannot exhaust
// the stack as a backtracking engine would.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace CorvaneFramework {

// One tag occurrence. `Index` and `Length` count code points of the parsed text.
class LabelInfo {
 public:
  LabelInfo(const std::string& tag, int index, int length);
  int Index = 0;
  int Length = 0;
  std::string LabelName;
  std::optional<std::string> LabelValue;
  // Names equal ignoring ASCII case.
  bool SameLabel(const LabelInfo& other) const;
};

// One styled segment. A transparent black colour and a font size of 0 mean "not set".
class TextInfo {
 public:
  std::string Text;
  engine::Color Color = engine::Color::Clear();
  int FontSize = 0;
  bool UnderLine = false;

  // Throws std::invalid_argument for a colour tag without a value or with a non-hexadecimal pair, and for
  // a size that is not a 32-bit decimal integer.
  void AddAttribute(const LabelInfo& label);
  void AddDefaultAttribute(int fontSize, engine::Color color);
};

class TextParser {
 public:
  using Warn = std::function<void(const std::string&)>;
  // Parses at once. Invalid UTF-8 becomes U+FFFD first. A closing tag with no open tag throws
  // std::invalid_argument, as do the attribute errors of TextInfo; a mismatched closing tag is reported
  // through `warn` as "broken label: <name>" and parsing goes on.
  explicit TextParser(std::string_view text, const Warn& warn = {});
  const std::vector<TextInfo>& GetResult() const { return resultList; }

  std::string text;
  std::vector<TextInfo> resultList;

 private:
  void Parse(const Warn& warn);
};

// Tag rules shared with other markup readers: the tags of `text` in order, as byte ranges [begin, end).
struct TagSpan {
  std::size_t begin = 0, end = 0;
};
std::vector<TagSpan> FindTags(std::string_view text);
// Whether some line holds a tag followed later on the same line by a closing tag.
bool HasClosedTag(std::string_view text);
// Invalid sequences replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace CorvaneFramework
