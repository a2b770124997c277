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
#include <string_view>
#include <unordered_map>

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

// Finds string keys by any string view, so a lookup builds no key.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// A folder's list as it is kept for lookups.
using DigestIndex = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;

// The list of `folder` (read through the file utilities, so packaged folders on Android too), null when it
// has none. Kept once read, and read again when the file on disk changed.
std::shared_ptr<const DigestIndex> ListOf(const std::string& folder);

// Whether the bytes of the file stored as `storedName` in `folder` may be loaded: the folder has no list,
// its list does not name the file, or names it with the bytes' digest. `changedAt` is the file's status
// change time in nanoseconds since the epoch (0 when unknown): a file that has not changed since the kept
// list was written is judged by that list without reading the list's time stamps again.
bool Accepts(std::string_view folder, std::string_view storedName, std::span<const std::uint8_t> bytes,
             std::int64_t changedAt);

}  // namespace CorvaneFramework::script_digests
