#pragma once

#include <span>
#include <string>

#include "framework/network/socket/byte_buf.h"

namespace CorvaneFramework::Network {

// Inflates a whole zlib stream (header, deflate data, verified Adler-32 trailer) into a buffer of the shared
// pool. On any failure (not zlib, corrupt, checksum mismatch, input that ends before the stream does) the
// buffer goes back to the pool, `error` says why and null is returned.
ByteBufPtr InflateZlib(std::span<const uint8_t> input, std::string& error);

}  // namespace CorvaneFramework::Network
