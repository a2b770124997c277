#pragma once

#include <map>
#include <string>
#include <vector>

#include "bridge/script_loader.h"

namespace bridge_test {

// Scripts from memory, with a log of every name asked for.
class MapLoader : public bridge::ScriptLoader {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) override {
    asked.push_back(fileName);
    auto it = files.find(fileName);
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
};

}  // namespace bridge_test
