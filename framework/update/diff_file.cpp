/*
 * Turns a difference file into digest and path entries in the order the paths first appear, and
 * separately judges from its text alone whether a path is relative without parent steps. Read
 * builds lines from fixed-size blocks and has ParseLine split them. It does not apply
 * IsSafeRelativePath, so a caller must do that before joining a path to a folder.
 */
#include "framework/update/diff_file.h"

#include <unordered_map>

namespace CorvaneFramework {

bool DiffFileReader::ParseLine(std::string line, DiffEntry& entry) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line.front() == '#') return false;
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos || fields.size() == 3) break;
    start = space + 1;
  }
  if (fields.size() < 2) return false;
  std::string path = fields[1];
  // For "ab12  x.lua", with two spaces, the fields are "ab12", "" and "x.lua", so the path comes
  // from the third.
  if (path.empty() && fields.size() > 2) path = fields[2];
  if (fields[0].empty() || path.empty()) return false;
  entry.digest = std::move(fields[0]);
  entry.path = std::move(path);
  return true;
}

std::vector<DiffEntry> DiffFileReader::Read(std::istream& in) {
  std::vector<DiffEntry> entries;
  std::unordered_map<std::string, std::size_t> index;
  std::string line;
  bool overlong = false, first = true;
  auto finish = [&] {
    // Left in place, the mark would become part of the first digest or hide a leading "#".
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    first = false;
    DiffEntry entry;
    if (!overlong && ParseLine(line, entry)) {
      // `index` maps a path to its position in `entries`: the lines "a1 x", "b2 y", "c3 x" give x
      // with c3, then y with b2.
      if (auto it = index.find(entry.path); it != index.end()) {
        entries[it->second].digest = std::move(entry.digest);
      } else {
        index.emplace(entry.path, entries.size());
        entries.push_back(std::move(entry));
      }
    }
    line.clear();
    overlong = false;
  };
  char buffer[64 * 1024];
  // The last block is usually short: read then reports failure, but gcount still gives the bytes
  // that arrived. A file of 100000 bytes comes as 65536 and then 34464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        finish();
      } else if (!overlong) {
        if (line.size() >= kMaxLine) {
          // From here the rest of the line is swallowed up to the next newline, where `finish`
          // drops it and resets the flag.
          overlong = true;
          line.clear();
          line.shrink_to_fit();
        } else {
          line.push_back(c);
        }
      }
    }
  }
  // A last line without a newline still counts.
  if (!line.empty() || overlong) finish();
  return entries;
}

bool IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  if (path.size() > 1 && path[1] == ':') return false;  // a drive letter
  std::size_t start = 0;
  // Whole steps are compared, so "a/../b" is refused while "a..b" and "..." pass.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace CorvaneFramework
