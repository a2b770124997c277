#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace CorvaneFramework {

// Text of a whole file as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 and UTF-32 files (recognised by
// their byte-order mark) are converted, and anything else is taken as UTF-8 byte for byte. Bytes that are
// not valid UTF-8 are kept as they are: scripts treat strings as bytes, and replacing them would lose data.
std::string DecodeTextBytes(std::span<const std::uint8_t> bytes);

}  // namespace CorvaneFramework
