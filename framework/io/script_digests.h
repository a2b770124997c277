// The digest list a packed script folder carries beside its scripts: one line per stored file, its name
// in the folder and the SHA-256 of its bytes in lower-case hex ("<name> <digest>\n"). The script files
// themselves keep their format; the list is what tells a damaged one from a sound one before it is
// handed to the Lua VM, which trusts whatever bytecode it is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace CorvaneFramework::script_digests {

// The list's own file name in a script folder: a hashed name like the scripts', of a name no script can
// have (scripts end in ".lua").
std::string ListFileName();

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

// Stored file name -> digest.
using DigestList = std::map<std::string, std::string>;

std::string Format(const DigestList& list);
// Lines that do not parse are skipped.
DigestList Parse(const std::string& text);

// The list of `folder` (read through the file utilities, so packaged folders on Android too), null when it
// has none. Kept once read, and read again when the file on disk changed.
std::shared_ptr<const DigestList> ListOf(const std::string& folder);

}  // namespace CorvaneFramework::script_digests
