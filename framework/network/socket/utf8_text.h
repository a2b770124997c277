#pragma once

#include <span>
#include <string>

namespace CorvaneFramework {

// Text of UTF-8 bytes as a decoder would give it back: valid sequences as they are, every ill-formed part
// (the longest prefix of a sequence that could still have been valid, or a lone bad byte) as U+FFFD.
void DecodeUtf8(std::span<const uint8_t> bytes, std::string& out);
std::string DecodeUtf8(std::span<const uint8_t> bytes);

}  // namespace CorvaneFramework
