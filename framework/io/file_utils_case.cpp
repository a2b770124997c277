/*
 * Tells whether an existing file's path is spelled in the letter case its directories list.
 * IsCorrectCasedPath makes the path absolute, and CheckLetterCase climbs from the last component
 * to the root, looking each name up in its parent's listing. The answer is false only when a
 * listing has the name in another case and not exactly; directories, missing files and errors
 * count as correct.
 */
#include <filesystem>
#include <system_error>

#include "framework/io/file_utils.h"
#include "framework/io/file_utils_private.h"

namespace CorvaneFramework {

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters only; other bytes must be equal, so names differing in an accented letter's
// case do not match.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::optional<std::vector<std::string>> ListNames(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace

namespace file_utils_detail {

bool CheckLetterCase(const std::string& absolutePath, const NameLister& list) {
  try {
    fs::path current = fs::path(absolutePath).lexically_normal();
    // "/a/b/" normalizes to a path with an empty last name, which would end the walk at once; its
    // parent "/a/b" starts at "b".
    if (current.filename().empty()) current = current.parent_path();
    while (true) {
      const fs::path parent = current.parent_path();
      const std::string name = current.filename().string();
      if (name.empty() || parent == current) return true;
      const auto names = list(parent.string());
      if (!names) return true;
      // A case-sensitive file system may hold both "a" and "A"; the exact spelling among the matches counts.
      bool matched = false;
      bool exact = false;
      for (const std::string& entry : *names) {
        if (!EqualsIgnoringCase(entry, name)) continue;
        matched = true;
        exact = exact || entry == name;
      }
      // With no match in any case there is nothing to judge, so the walk stops without checking
      // the components above.
      if (!matched) return true;
      if (!exact) return false;
      current = parent;
    }
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace file_utils_detail

bool FileUtils::IsCorrectCasedPath(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status) || fs::is_directory(status)) return true;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return true;
  return file_utils_detail::CheckLetterCase(absolute.string(), ListNames);
}

}  // namespace CorvaneFramework
