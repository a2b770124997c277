/*
 * Turns a marked-up string into a flat list of styled segments. The constructor sanitizes the
 * input first, so later byte scans can rely on valid UTF-8, and then runs Parse once. Parse asks
 * HasClosedTag whether there is markup to handle, takes byte ranges from FindTags and pairs
 * opening with closing tags on a stack. A segment gathers attributes from the innermost tag
 * outwards and is emitted when the stack runs empty. Filling in defaults is left to the caller,
 * through AddDefaultAttribute.
 */
#include "framework/ui/markup/text_parser.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "engine/text/utf8.h"

namespace CorvaneFramework {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Expects a code point of at most U+10FFFF and does not check. The lead byte carries the high bits
// and each later byte six more: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code points in text[0, bytes).
int CodePoints(std::string_view text, std::size_t bytes) {
  int n = 0;
  // Continuation bytes have the form 10xxxxxx, so counting all other bytes counts code points; a
  // two-byte character adds 1.
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return n;
}

// Returns -1 for a non-digit, which callers must test before computing with the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The tag that starts at text[lt] == '<': it ends at the first '>' at least two bytes on, with no line break
// before it. On failure, `stop` is where the search ended (a line break or the end): no '<' before it can
// start a tag either, so scanners resume there and stay linear.
std::size_t TagEnd(std::string_view text, std::size_t lt, std::size_t* stop = nullptr) {
  std::size_t j = text.find_first_of("\n>", lt + 1);
  // A '>' right after '<' counts as content, not as the end, so "<>" alone is no tag while "<>>"
  // is one.
  if (j == lt + 1 && text[j] == '>') j = text.find_first_of("\n>", lt + 2);
  if (j != std::string_view::npos && text[j] == '>') return j + 1;
  if (stop) *stop = j == std::string_view::npos ? text.size() : j + 1;
  return std::string_view::npos;
}

}  // namespace

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // DecodeNext moves pos past what it read, so the loop has no step of its own. The reserve is
  // only a first guess, as one invalid byte can grow into the three bytes of U+FFFD.
  for (std::size_t pos = 0; pos < text.size();) AppendUtf8(out, engine::text::DecodeNext(text, pos));
  return out;
}

std::vector<TagSpan> FindTags(std::string_view text) {
  std::vector<TagSpan> tags;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lt = text.find('<', pos);
    if (lt == std::string_view::npos) break;
    std::size_t stop = 0;
    const std::size_t end = TagEnd(text, lt, &stop);
    if (end == std::string_view::npos) {
      pos = stop;
      continue;
    }
    tags.push_back({lt, end});
    pos = end;
  }
  return tags;
}

// Parse keeps the string whole as one plain segment when this is false, so a tag opened on one
// line and closed only on another does not count as markup.
bool HasClosedTag(std::string_view text) {
  // Per line, the earliest choice at every step is the one that can still succeed.
  std::size_t lineStart = 0;
  // The <= gives an empty text, or one ending in a line feed, a last pass over an empty line; the
  // break below then ends the loop.
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    const std::size_t lt = line.find('<');
    if (lt != std::string_view::npos) {
      const std::size_t open = TagEnd(line, lt);
      if (open != std::string_view::npos) {
        const std::size_t k = line.find("</", open);
        // Searching from k + 3 demands a character between "</" and '>': in "<u>x</u>" k is 4 and
        // the '>' is found at 7.
        if (k != std::string_view::npos && line.find('>', k + 3) != std::string_view::npos) return true;
      }
    }
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 1;
  }
  return false;
}

// Tries name=value, then a closing tag, then a bare name. "<size=20>" gives "size" and "20";
// "</size>" and "<u>" give only a name and leave LabelValue unset, which differs from the empty
// value of "<size=>".
LabelInfo::LabelInfo(const std::string& tag, int index, int length) : Index(index), Length(length) {
  const std::string_view t = tag;
  const std::size_t eq = t.find('=', 1);
  if (!t.empty() && t[0] == '<' && eq != std::string_view::npos) {
    const std::size_t gt = t.find('>', eq + 1);
    if (gt != std::string_view::npos) {
      LabelName = std::string(t.substr(1, eq - 1));
      LabelValue = std::string(t.substr(eq + 1, gt - eq - 1));
      return;
    }
  }
  if (const std::size_t close = t.find("</"); close != std::string_view::npos) {
    if (const std::size_t gt = t.find('>', close + 2); gt != std::string_view::npos) {
      LabelName = std::string(t.substr(close + 2, gt - close - 2));
      return;
    }
  }
  if (!t.empty() && t[0] == '<') {
    if (const std::size_t gt = t.find('>', 1); gt != std::string_view::npos) LabelName = std::string(t.substr(1, gt - 1));
  }
}

bool LabelInfo::SameLabel(const LabelInfo& other) const { return Lowered(LabelName) == Lowered(other.LabelName); }

void TextInfo::AddAttribute(const LabelInfo& label) {
  const std::string name = Lowered(label.LabelName);
  if (name == "color") {
    if (!label.LabelValue) throw std::invalid_argument("rich text: a color tag needs a value");
    const std::string& v = *label.LabelValue;
    // Values of another length, such as "red", are ignored without an error.
    if (v.size() != 7 && v.size() != 9) return;
    // Alpha starts at 1, so six digits mean opaque. The loop runs three times for 7 characters and
    // four times for 9; the pair "80" gives 128 / 255, about 0.5.
    float parts[4] = {0, 0, 0, 1};
    for (std::size_t p = 0; p * 2 + 1 < v.size(); ++p) {
      const int hi = HexDigit(v[1 + p * 2]), lo = HexDigit(v[2 + p * 2]);
      if (hi < 0 || lo < 0) throw std::invalid_argument("rich text: color value '" + v + "' is not hexadecimal");
      parts[p] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    Color = {parts[0], parts[1], parts[2], parts[3]};
  } else if (name == "size") {
    if (!label.LabelValue) return;
    const std::string& v = *label.LabelValue;
    std::int32_t size = 0;
    const char* first = v.data();
    if (!v.empty() && v[0] == '+') ++first;  // a leading plus sign is part of a decimal integer
    const auto [end, ec] = std::from_chars(first, v.data() + v.size(), size);
    // Requiring the parse to reach the last character rejects "12px", and a number beyond 32 bits
    // sets ec.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
      throw std::invalid_argument("rich text: size value '" + v + "' is not an integer");
    }
    FontSize = size;
  } else if (name == "u") {
    UnderLine = true;
  }
}

// Since 0 and the clear colour stand for "not set", an explicit size of 0 or an all-zero colour is
// replaced too.
void TextInfo::AddDefaultAttribute(int fontSize, engine::Color color) {
  if (FontSize == 0) FontSize = fontSize;
  if (Color == engine::Color::Clear()) Color = color;
}

TextParser::TextParser(std::string_view input, const Warn& warn) : text(SanitizeUtf8(input)) { Parse(warn); }

void TextParser::Parse(const Warn& warn) {
  const std::string_view t = text;
  if (!HasClosedTag(t)) {
    resultList.push_back(TextInfo{text});
    return;
  }
  // An opening tag waiting for its close: the span tells where the enclosed text starts, the label
  // which attribute to apply.
  struct Open {
    TagSpan span;
    LabelInfo label;
  };
  std::vector<Open> stack;
  std::optional<TextInfo> pending;
  std::optional<TagSpan> lastClose;
  // A gap emitted at an opening tag that may never be closed: the text after the last closing tag is then
  // emitted once as a whole, so the gap is taken back.
  constexpr std::size_t kNoGap = std::numeric_limits<std::size_t>::max();
  std::size_t gapSegment = kNoGap;
  std::vector<TextInfo> out;
  const std::vector<TagSpan> tags = FindTags(t);
  std::size_t counted = 0;  // code points are counted forward once, not from the start for every tag
  int index = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    const TagSpan span = tags[k];
    if (k == 0 && span.begin != 0) out.push_back(TextInfo{std::string(t.substr(0, span.begin))});
    const std::string raw(t.substr(span.begin, span.end - span.begin));
    index += CodePoints(t.substr(counted), span.begin - counted);
    counted = span.begin;
    LabelInfo label(raw, index, CodePoints(raw, raw.size()));
    if (raw.rfind("</", 0) == 0) {
      if (stack.empty()) throw std::invalid_argument("rich text: closing tag " + raw + " has no open tag");
      if (stack.back().label.SameLabel(label)) {
        // The text is taken at the first matching close, and closes further out only add
        // attributes. For "<size=20><u>hi</u></size>" the first close makes an underlined "hi",
        // the second sets its size and emits it.
        if (!pending) {
          pending = TextInfo{std::string(t.substr(stack.back().span.end, span.begin - stack.back().span.end))};
        }
        pending->AddAttribute(stack.back().label);
        stack.pop_back();
      } else if (warn) {
        warn("broken label: " + label.LabelName);
      }
      if (stack.empty() && pending) {
        out.push_back(std::move(*pending));
        pending.reset();
      }
      lastClose = span;
      // The trailing text now starts after this tag and no longer overlaps an earlier gap, so that
      // gap must stay.
      gapSegment = kNoGap;
    } else {
      stack.push_back({span, label});
      if (lastClose && span.begin > lastClose->end) {
        gapSegment = out.size();
        out.push_back(TextInfo{std::string(t.substr(lastClose->end, span.begin - lastClose->end))});
        pending.reset();
      }
    }
  }
  if (lastClose && lastClose->end < t.size()) {
    // In "<u>a</u>b<u>c" the gap "b" sits at index 1; it is dropped because "b<u>c" follows as one
    // plain segment and would repeat it.
    if (gapSegment != kNoGap && !stack.empty()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(gapSegment));
    out.push_back(TextInfo{std::string(t.substr(lastClose->end))});
  }
  resultList = std::move(out);
}

}  // namespace CorvaneFramework
