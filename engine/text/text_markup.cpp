/*
 * Walks the text once, turning each code point into an item stamped with the size, style and
 * colour in force. In tagged mode a complete tag goes first to TagReader, which changes its own
 * state, appends a placeholder or refuses the tag. A refused tag loses nothing: its opening
 * bracket becomes an ordinary item and the walk goes on right behind it.
 */
#include "engine/text/text_markup.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/text/utf8.h"

namespace engine::text {
namespace {

struct Style {
  float size;
  FontStyle style;
  Color color;
};

// The whole string must be a finite number: "12px", an empty value, "inf" and an out-of-range
// "1e39" all give nothing.
std::optional<float> ParseNumber(std::string_view s) {
  float value = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The value of `name=` inside a tag's body, up to the next blank.
std::optional<std::string_view> Attribute(std::string_view body, std::string_view name) {
  std::size_t at = 0;
  while ((at = body.find(name, at)) != std::string_view::npos) {
    // The name must open the body or follow a space, so looking for size skips "maxsize=3".
    const bool starts = at == 0 || body[at - 1] == ' ';
    const std::size_t valueAt = at + name.size();
    if (starts && valueAt < body.size() && body[valueAt] == '=') {
      std::size_t end = body.find(' ', valueAt + 1);
      if (end == std::string_view::npos) end = body.size();
      return Unquote(body.substr(valueAt + 1, end - valueAt - 1));
    }
    at = valueAt;
  }
  return std::nullopt;
}

// Tags only add to the base style: text whose base is bold stays bold after a closing b tag.
FontStyle With(FontStyle s, bool bold, bool italic) {
  const bool b = bold || s == FontStyle::Bold || s == FontStyle::BoldItalic;
  const bool i = italic || s == FontStyle::Italic || s == FontStyle::BoldItalic;
  return b && i ? FontStyle::BoldItalic : b ? FontStyle::Bold : i ? FontStyle::Italic : FontStyle::Normal;
}

// Colours and sizes sit on separate stacks, and bold and italic are depth counters, so closings
// need not mirror the order of their openings.
class TagReader {
 public:
  TagReader(Style base, std::vector<TextItem>& out) : base_(base), out_(out) {}

  // Applies the tag `tag` (with its brackets); false when it is not one of ours and must show as text.
  bool Apply(std::string_view tag) {
    const std::string_view body = tag.substr(1, tag.size() - 2);
    if (body == "b" || body == "i") {
      (body == "b" ? bold_ : italic_)++;
      return true;
    }
    if (body == "/b" || body == "/i") {
      int& depth = body == "/b" ? bold_ : italic_;
      // Counting makes nested tags work: after two openings and one closing the text is still
      // bold. A surplus closing is swallowed without effect.
      if (depth > 0) --depth;
      return true;
    }
    if (body == "/color" || body == "/size") {
      if (body == "/color" && !colors_.empty()) colors_.pop_back();
      if (body == "/size" && !sizes_.empty()) sizes_.pop_back();
      return true;
    }
    if (body.starts_with("color=")) {
      Color c;
      if (!ParseTagColor(Unquote(body.substr(6)), c)) return false;
      colors_.push_back(c);
      return true;
    }
    if (body.starts_with("size=")) {
      // Zero and negative sizes are accepted here; layout gives such text no room.
      auto n = ParseNumber(Unquote(body.substr(5)));
      if (!n) return false;
      sizes_.push_back(*n);
      return true;
    }
    if (body.starts_with("quad") && (body.size() == 4 || body[4] == ' ') && body.ends_with("/")) {
      TextItem item = Item(0);
      item.kind = TextItem::Kind::Placeholder;
      item.tag = std::string(tag);
      item.placeholderSize = item.size;
      // With the closing slash cut off, a last attribute such as width=2/ reads as 2.
      const std::string_view attributes = body.substr(0, body.size() - 1);
      // A missing or malformed size falls back to the size in force.
      if (auto s = Attribute(attributes, "size")) item.placeholderSize = ParseNumber(*s).value_or(item.size);
      if (auto w = Attribute(attributes, "width")) item.placeholderWidth = ParseNumber(*w).value_or(1.0f);
      out_.push_back(std::move(item));
      return true;
    }
    return false;
  }

  TextItem Item(char32_t codePoint) const {
    TextItem item;
    item.codePoint = codePoint;
    item.size = sizes_.empty() ? base_.size : sizes_.back();
    item.style = With(base_.style, bold_ > 0, italic_ > 0);
    item.color = colors_.empty() ? base_.color : colors_.back();
    return item;
  }

 private:
  Style base_;
  std::vector<TextItem>& out_;
  std::vector<Color> colors_;
  std::vector<float> sizes_;
  int bold_ = 0, italic_ = 0;
};

}  // namespace

// Names match exactly, in lower case. The output is written only on success.
bool ParseTagColor(std::string_view value, Color& out) {
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"black", {0, 0, 0, 1}},        {"white", {1, 1, 1, 1}},       {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},     {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},       {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},
  };
  for (const auto& n : kNames) {
    if (value == n.name) {
      out = n.color;
      return true;
    }
  }
  if (value.size() < 2 || value[0] != '#') return false;
  const std::string_view hex = value.substr(1);
  int digits[8];
  // Stops at eight digits to stay within the array; longer values fail the length checks below.
  for (std::size_t i = 0; i < hex.size() && i < 8; ++i) {
    if ((digits[i] = HexDigit(hex[i])) < 0) return false;
  }
  float channels[4] = {0, 0, 0, 1};
  if (hex.size() == 3 || hex.size() == 4) {
    // Multiplying by 17 doubles the digit: f is 15 * 17 = 255 and 8 is 136, the same as 88 in hex.
    for (std::size_t i = 0; i < hex.size(); ++i) channels[i] = static_cast<float>(digits[i] * 17) / 255.0f;
  } else if (hex.size() == 6 || hex.size() == 8) {
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
      channels[i] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
    }
  } else {
    return false;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

void SplitText(std::string_view text, bool tagged, float size, FontStyle style, Color color,
               std::vector<TextItem>& out) {
  TagReader tags({size, style, color}, out);
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (tagged && text[pos] == '<') {
      const std::size_t close = text.find('>', pos + 1);
      const std::size_t reopen = text.find('<', pos + 1);
      // A tag needs a body and no other opening bracket before its close, so a stray bracket ahead
      // of a real tag does not swallow it.
      if (close != std::string_view::npos && close > pos + 1 && (reopen == std::string_view::npos || reopen > close) &&
          tags.Apply(text.substr(pos, close - pos + 1))) {
        pos = close + 1;
        continue;
      }
    }
    // DecodeNext moves pos on by at least one byte, so the loop ends.
    out.push_back(tags.Item(DecodeNext(text, pos)));
  }
}

}  // namespace engine::text
