/*
 * Trims a chosen character off both ends of a string and lowers letters byte by byte.
 */
#include "framework/core/string_util.h"

#include <cctype>

namespace CorvaneFramework {

std::string StringUtil::Trim(const std::string& str, char c) {
  const std::size_t first = str.find_first_not_of(c);
  if (first == std::string::npos) return std::string();
  const std::size_t last = str.find_last_not_of(c);
  // Trimming '/' from "//a/b/" finds first 2 and last 4, so three characters, "a/b", remain.
  return str.substr(first, last - first + 1);
}

std::string StringUtil::Lower(std::string text) {
  // std::tolower is undefined for negative values, which a plain char can hold for bytes above
  // 127; hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace CorvaneFramework
