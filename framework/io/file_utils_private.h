#pragma once

// Internals shared by the file_utils*.cpp files: the path rules and the one place that talks to the engine,
// the host activity and the logger.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneFramework::file_utils_detail {

// Joins like the platform's path functions: an empty or rooted name wins over the directory, a directory
// that already ends in a separator is not given a second one.
std::string JoinPath(const std::string& dir, const std::string& name);
// The name's extension with its dot ("a/b.png" -> ".png"), or "" when the last component has none.
std::string Extension(const std::string& name);

// The engine's view of the platform and its directories.
bool IsAndroid();
std::string DataPath();
std::string WritePath();

// Host activity methods used on android. Each throws when the host is missing or its call fails.
bool HostIsFileExists(const std::string& path);
std::optional<std::string> HostGetFileText(const std::string& path);
std::optional<std::vector<std::uint8_t>> HostGetFileContent(const std::string& path);

// Plain file-system reads; throw std::runtime_error when the file cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Names of the entries of a directory, or nothing when it does not exist.
using NameLister = std::function<std::optional<std::vector<std::string>>(const std::string& dir)>;
// The letter-case walk over an absolute path, with the platform's name matching taken as case-insensitive
// (the case in which a wrongly cased path can exist at all).
bool CheckLetterCase(const std::string& absolutePath, const NameLister& list);

}  // namespace CorvaneFramework::file_utils_detail
