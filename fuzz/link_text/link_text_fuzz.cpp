// Any bytes into the link reduction of the link text, as a chat line reaches it. The reduced text is never
// longer than the input, every link's vertex range is ordered and lies within what the reduced text can
// draw, and the tag and blank counts stay within the text's length. Anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/ui/link_image_text.h"
#include "framework/ui/text_parser.h"

namespace {
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "link_text finding: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  static CorvaneFramework::LinkImageText* text = new CorvaneFramework::LinkImageText();
  const std::string input = CorvaneFramework::SanitizeUtf8(std::string(reinterpret_cast<const char*>(data), size));
  const std::string out = text->GetOutputText(input);
  if (out.size() > input.size()) Finding("reduced text longer than the input");
  for (const auto& link : text->HrefInfos()) {
    if (link.endIndex < link.startIndex - 1) Finding("link range reversed");
    if (link.startIndex < 0 || link.endIndex >= 4 * static_cast<int>(out.size())) Finding("link range past the text");
  }
  const int points = static_cast<int>(input.size());
  if (CorvaneFramework::LinkImageText::GetHTMLLen(input) > points) Finding("tags longer than the text");
  if (CorvaneFramework::LinkImageText::GetBSNum(input) > points) Finding("more blanks than characters");
  return 0;
}
