// Any bytes into the paragraph markup reader. It either refuses the text with std::invalid_argument or
// returns segments whose texts are pieces of the sanitised input, at most one per tag and one for the
// text before the first (runs between nested tags after a closing tag may repeat text, as the markup's
// rules say). Anything else (a crash, a hang, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "framework/ui/markup/text_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    CorvaneFramework::TextParser parser(text);
    for (const auto& segment : parser.GetResult()) {
      if (parser.text.find(segment.Text) == std::string::npos) {
        std::fprintf(stderr, "rich_text finding: a segment that is not part of the text\n");
        std::abort();
      }
    }
    if (parser.GetResult().size() > CorvaneFramework::FindTags(parser.text).size() + 1) {
      std::fprintf(stderr, "rich_text finding: more segments than tags\n");
      std::abort();
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
