#pragma once

#include <string>

namespace CorvaneFramework {

// The lower-case hex MD5 of a file's bytes, read as a stream through a fixed buffer, opened read-only
// (other readers and writers are not kept out), so a file of any size costs the same memory.
// Throws std::system_error when the file cannot be opened or read.
std::string Md5HexOfFile(const std::string& path);

}  // namespace CorvaneFramework
