/*
 * Pure string rules for joining a directory to a name and cutting out an extension, with '/' as
 * the only separator.
 */
#include "framework/io/file_utils_private.h"

namespace CorvaneFramework::file_utils_detail {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  if (dir.empty() || name.front() == '/') return name;
  if (dir.back() == '/') return dir + name;
  return dir + '/' + name;
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  const std::size_t slash = name.find_last_of('/');
  // In "a.b/c" the last dot belongs to a directory, so the name has no extension.
  if (slash != std::string::npos && slash > dot) return {};
  // "name." has no extension.
  if (dot + 1 == name.size()) return {};
  return name.substr(dot);
}

}  // namespace CorvaneFramework::file_utils_detail
