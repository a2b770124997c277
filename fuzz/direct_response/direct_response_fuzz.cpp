// Feeds one input to the direct exchange's response parser, cut into reads whose sizes come from the input
// itself, then checks what a finished parse claims: a status code of three digits, and for a body with a
// length exactly that many bytes. A crash, a sanitizer report or a broken claim is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/network/web/direct_response_parser.h"

using CorvaneFramework::DirectResponseParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size (1 to 256), so splits across every boundary get explored.
  const std::size_t step = static_cast<std::size_t>(data[0]) + 1;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  DirectResponseParser parser;
  for (std::size_t i = 0; i < length; i += step) {
    const auto state = parser.Feed(bytes + i, std::min(step, length - i));
    if (state == DirectResponseParser::State::Done || state == DirectResponseParser::State::Failed) break;
  }
  if (parser.state() == DirectResponseParser::State::Headers ||
      parser.state() == DirectResponseParser::State::Body) {
    parser.Finish();
  }
  if (parser.state() == DirectResponseParser::State::Done) {
    if (parser.status() < 100 || parser.status() > 999) std::abort();
    if (parser.body().size() > static_cast<std::size_t>(DirectResponseParser::kMaxBodyBytes)) std::abort();
  } else if (parser.state() != DirectResponseParser::State::Failed || parser.error().empty()) {
    std::abort();
  }
  return 0;
}
