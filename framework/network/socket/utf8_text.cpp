#include "framework/network/socket/utf8_text.h"

#include <cstdint>

namespace CorvaneFramework {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at bytes[i], or 0 with `consumed` set to the length of the
// ill-formed part to replace.
size_t SequenceLength(std::span<const uint8_t> bytes, size_t i, size_t& consumed) {
  const uint8_t lead = bytes[i];
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= bytes.size()) {
      consumed = k;
      return 0;
    }
    const uint8_t next = bytes[i + k];
    const uint8_t min = k == 1 ? low : 0x80;
    const uint8_t max = k == 1 ? high : 0xBF;
    if (next < min || next > max) {
      consumed = k;
      return 0;
    }
  }
  return length;
}

}  // namespace

void DecodeUtf8(std::span<const uint8_t> bytes, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII are the common case and are copied in one step.
    size_t run = i;
    while (run < bytes.size() && bytes[run] < 0x80) ++run;
    if (run > i) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), run - i);
      i = run;
      continue;
    }
    size_t consumed = 0;
    const size_t length = SequenceLength(bytes, i, consumed);
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
      i += length;
    } else {
      out.append(kReplacement);
      i += consumed;
    }
  }
}

std::string DecodeUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  DecodeUtf8(bytes, out);
  return out;
}

}  // namespace CorvaneFramework
