/*
 * Converts the bytes of a text to UTF-8, choosing the source encoding by the byte order mark
 * alone. DecodeTextBytes drops the mark and passes UTF-16 or UTF-32 data to its decoder, which
 * sends each code point through AppendUtf8. Malformed units there become U+FFFD instead of raising
 * an error, while unmarked or UTF-8 input is copied without validation.
 */
#include "framework/io/text_decoding.h"

namespace CorvaneFramework {
namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Surrogates and values above 0x10FFFF have no valid UTF-8 form. Replacing them here lets the
  // decoders pass on unpaired surrogates unchecked.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // For example, 0x20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string FromUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> std::uint32_t {
    return bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    std::uint32_t cp = unit(i);
    // A pair needs four bytes from i. If the low half is missing or wrong, only this unit is
    // consumed and the next one is decoded on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, cp);
  }
  // An odd byte left at the end becomes one replacement character.
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

std::string FromUtf32(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  for (; i + 3 < bytes.size(); i += 4) {
    // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
    // bit.
    const std::uint32_t cp =
        bigEndian ? (std::uint32_t{bytes[i]} << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3])
                  : (std::uint32_t{bytes[i + 3]} << 24 | bytes[i + 2] << 16 | bytes[i + 1] << 8 | bytes[i]);
    AppendUtf8(out, cp);
  }
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

// The length check comes first, so input shorter than the mark simply does not match.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  if (bytes.size() < mark.size()) return false;
  std::size_t i = 0;
  for (std::uint8_t b : mark) {
    if (bytes[i++] != b) return false;
  }
  return true;
}

}  // namespace

std::string DecodeTextBytes(std::span<const std::uint8_t> bytes) {
  // UTF-32 LE must be tested before UTF-16 LE: its mark begins with the UTF-16 LE one.
  if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(bytes.subspan(4), false);
  if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(bytes.subspan(4), true);
  if (StartsWith(bytes, {0xFF, 0xFE})) return FromUtf16(bytes.subspan(2), false);
  if (StartsWith(bytes, {0xFE, 0xFF})) return FromUtf16(bytes.subspan(2), true);
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) bytes = bytes.subspan(3);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace CorvaneFramework
