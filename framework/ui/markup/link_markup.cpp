/*
 * Scans UTF-8 text for inline image tags and links without building a tree. QuadTags tries each
 * possible tag start and lets QuadRest check the fixed attribute order, while ReduceLinks copies
 * the text with links cut down to their labels and works out each label's vertex range. What
 * counts as a drawn character is left to the caller's `drawnOf`. Markup that does not match
 * exactly is not an error: the search goes on one byte further. Only PlainNumber throws.
 */
#include "framework/ui/markup/link_markup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace CorvaneFramework::markup {

namespace {

// Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter counts
// once.
int CodePointCount(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// \d*\.?\d+%? at text[pos]: its end, or npos.
std::size_t Number(std::string_view text, std::size_t pos) {
  auto digits = [&](std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
  };
  std::size_t end = digits(pos);
  if (end < text.size() && text[end] == '.') {
    const std::size_t frac = digits(end + 1);
    // A point needs a digit after it: "12." fails, while ".5" and "50%" pass.
    if (frac == end + 1) return std::string_view::npos;
    end = frac;
  } else if (end == pos) {
    return std::string_view::npos;
  }
  if (end < text.size() && text[end] == '%') ++end;
  return end;
}

std::size_t Digits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  return pos;
}

// The rest of a quad tag after its name, from " size=" at `at`; false when it does not follow.
bool QuadRest(std::string_view t, std::size_t at, QuadTag& q) {
  auto literal = [&](std::string_view lit) {
    if (t.substr(at, lit.size()) != lit) return false;
    at += lit.size();
    return true;
  };
  auto number = [&](std::string& out) {
    const std::size_t end = Number(t, at);
    if (end == std::string_view::npos) return false;
    out = std::string(t.substr(at, end - at));
    at = end;
    return true;
  };
  // Cannot fail: with no digits, or a number too large for int, the value stays 0 and the literal
  // that follows decides whether the tag matches.
  auto integer = [&](int& out) {
    const std::size_t end = Digits(t, at);
    out = 0;
    std::from_chars(t.data() + at, t.data() + end, out);
    at = end;
    return true;
  };
  // Every step moves `at` past what it matched, so the order of the operands is the order the
  // attributes must have, with single spaces between them.
  if (!(literal(" size=") && number(q.size) && literal(" width=") && number(q.width) && literal(" frameCount=") &&
        integer(q.frameCount) && literal(" col=") && integer(q.col) && literal(" row=") && integer(q.row) &&
        literal(" />"))) {
    return false;
  }
  q.end = at;
  return true;
}

}  // namespace

std::vector<QuadTag> QuadTags(std::string_view t) {
  static constexpr std::string_view kOpen = "<quad name=";
  std::vector<QuadTag> tags;
  std::size_t pos = 0;
  while ((pos = t.find(kOpen, pos)) != std::string_view::npos) {
    QuadTag q;
    q.begin = pos;
    bool found = false;
    // A name may hold spaces and even " size=": each occurrence is tried until the rest of the tag
    // fits. In "a size=b size=20 ..." the first fails on "b", so the name is "a size=b". The extra
    // 1 in the starting point requires a name of at least one byte.
    for (std::size_t at = t.find(" size=", pos + kOpen.size() + 1); at != std::string_view::npos;
         at = t.find(" size=", at + 1)) {
      if (QuadRest(t, at, q)) {
        q.name = std::string(t.substr(pos + kOpen.size(), at - pos - kOpen.size()));
        found = true;
        break;
      }
    }
    if (!found) {
      pos += 1;
      continue;
    }
    pos = q.end;
    tags.push_back(std::move(q));
  }
  return tags;
}


float PlainNumber(const std::string& value) {
  float out = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  // The whole string must be used up, so "50%", which Number accepts in a tag, throws here.
  if (ec != std::errc() || end != value.data() + value.size()) {
    throw std::invalid_argument("inline image: '" + value + "' is not a plain decimal number");
  }
  return out;
}

int BlankCount(std::string_view s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }));
}

// Counts the characters of all tags, brackets included: "<b>hi</b>" gives 3 + 4 = 7. A "<" that is
// never closed ends the count.
int TagLength(std::string_view s) {
  int total = 0;
  for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i)) {
    const std::size_t gt = s.find('>', i + 1);
    if (gt == std::string_view::npos) break;
    if (gt == i + 1) {  // "<>" has nothing inside
      i = gt;
      continue;
    }
    total += CodePointCount(s.substr(i, gt + 1 - i));
    i = gt + 1;
  }
  return total;
}

Reduced ReduceLinks(std::string_view text, const std::function<int(std::string_view)>& drawnOf) {
  Reduced out;
  int drawn = 0;
  auto append = [&](std::string_view piece) {
    drawn += drawnOf(piece);
    out.text += piece;
  };
  static constexpr std::string_view kOpen = "<a href=";
  std::size_t pos = 0, from = 0;
  while ((pos = text.find(kOpen, pos)) != std::string_view::npos) {
    std::size_t nameEnd = pos + kOpen.size();
    while (nameEnd < text.size() && text[nameEnd] != '>' && !std::isspace(static_cast<unsigned char>(text[nameEnd]))) {
      ++nameEnd;
    }
    // A link needs a name that is not empty, runs up to ">" without white space, and has a later
    // "</a>". Otherwise its markup stays in the text as it is.
    const std::size_t close = nameEnd < text.size() && text[nameEnd] == '>' && nameEnd > pos + kOpen.size()
                                  ? text.find("</a>", nameEnd + 1)
                                  : std::string_view::npos;
    if (close == std::string_view::npos) {
      pos += 1;
      continue;
    }
    append(text.substr(from, pos - from));
    Link link;
    link.name = std::string(text.substr(pos + kOpen.size(), nameEnd - pos - kOpen.size()));
    // Each drawn character has four vertices. If `drawnOf` gives 2 for "ab" and 2 for "cd", "ab<a
    // href=x>cd</a>" yields the range 8 to 15. A label that draws nothing ends one below its
    // start.
    link.startIndex = 4 * drawn;
    append(text.substr(nameEnd + 1, close - nameEnd - 1));
    link.endIndex = 4 * drawn - 1;
    out.links.push_back(std::move(link));
    pos = from = close + 4;
  }
  // The tail is not counted, as no link follows that would need its vertices.
  out.text += text.substr(from);
  return out;
}

}  // namespace CorvaneFramework::markup
