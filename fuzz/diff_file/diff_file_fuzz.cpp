// Any bytes read as a difference file: entries are non-empty, unique, and a path the check passes never
// leaves the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "framework/update/diff_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const auto entries = CorvaneFramework::DiffFileReader::Read(in);
  std::set<std::string> paths;
  for (const auto& e : entries) {
    if (e.path.empty() || e.digest.empty() || !paths.insert(e.path).second) std::abort();
    if (CorvaneFramework::IsSafeRelativePath(e.path) &&
        (e.path.front() == '/' || e.path == ".." || e.path.starts_with("../") || e.path.find("/../") != std::string::npos ||
         e.path.ends_with("/.."))) {
      std::abort();
    }
  }
  return 0;
}
