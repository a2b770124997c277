// Any bytes into the link text's markup, as a chat line reaches it. The reduced text is never longer than
// the input, every link's vertex range is ordered and within what the reduced text can draw, inline image
// tags are ordered, non-overlapping and lie inside the text, a size either parses or is refused with
// std::invalid_argument, and the tag and blank counts stay within the text's length. Anything else is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "framework/ui/markup/link_markup.h"
#include "framework/ui/markup/text_parser.h"

namespace {
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "link_text finding: %s\n", what);
  std::abort();
}

int NonBlank(std::string_view s) {
  int n = 0;
  for (char c : s) n += c != ' ' && c != '\n' && c != '\t' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  using namespace CorvaneFramework;
  const std::string input = SanitizeUtf8(std::string(reinterpret_cast<const char*>(data), size));
  const markup::Reduced reduced = markup::ReduceLinks(input, NonBlank);
  if (reduced.text.size() > input.size()) Finding("reduced text longer than the input");
  const int drawable = 4 * NonBlank(reduced.text);
  for (const auto& link : reduced.links) {
    if (link.endIndex < link.startIndex - 1) Finding("link range reversed");
    if (link.startIndex < 0 || link.endIndex >= drawable) Finding("link range past the text");
  }
  std::size_t last = 0;
  for (const auto& quad : markup::QuadTags(input)) {
    if (quad.begin < last || quad.end <= quad.begin || quad.end > input.size()) Finding("quad tags out of order");
    last = quad.end;
    for (const std::string* value : {&quad.size, &quad.width}) {
      try {
        markup::PlainNumber(*value);
      } catch (const std::invalid_argument&) {
      }
    }
  }
  const int points = static_cast<int>(input.size());
  if (markup::TagLength(input) > points) Finding("tags longer than the text");
  if (markup::BlankCount(input) > points) Finding("more blanks than characters");
  return 0;
}
