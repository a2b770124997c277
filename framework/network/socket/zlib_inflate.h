#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "framework/network/socket/byte_buf.h"

namespace CorvaneFramework::Network {

// Largest size a stream may inflate to. A few kilobytes of zeros inflate to gigabytes, so a stream that
// goes past it is treated as a bad stream rather than filling memory. A framework setting (not for
// scripts); any thread may read it, set it at start-up.
inline constexpr std::size_t kDefaultMaxInflatedSize = std::size_t{64} << 20;
void SetMaxInflatedSize(std::size_t bytes);
std::size_t MaxInflatedSize();

// Inflates a whole zlib stream (header, deflate data, verified Adler-32 trailer) into a buffer of the shared
// pool. On any failure (not zlib, corrupt, checksum mismatch, input that ends before the stream does, more than
// MaxInflatedSize bytes) the
// buffer goes back to the pool, `error` says why and null is returned.
ByteBufPtr InflateZlib(std::span<const uint8_t> input, std::string& error);

}  // namespace CorvaneFramework::Network
