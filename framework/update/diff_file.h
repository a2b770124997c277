#pragma once

#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneFramework {

// One listed file of an update's difference file.
struct DiffEntry {
  std::string path;    // relative to the update folder
  std::string digest;  // expected lower-case hex MD5, compared as text
};

// Reads a difference file: UTF-8 lines (a leading byte-order mark and a trailing CR dropped), "#" lines
// are comments, other lines split at each single space into digest and path (two spaces in a row: the
// third field is the path); lines with fewer fields or an empty digest or path are skipped. A path
// listed again keeps its first place and takes the later digest. Lines longer than kMaxLine are skipped
// without being held, so any file reads in bounded memory.
class DiffFileReader {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;
  static std::vector<DiffEntry> Read(std::istream& in);
  // False when the line is skipped.
  static bool ParseLine(std::string line, DiffEntry& entry);
};

// True for a path that stays inside the update folder: relative, no ".." step.
bool IsSafeRelativePath(const std::string& path);

}  // namespace CorvaneFramework
