#pragma once

#include <map>
#include <string>
#include <vector>

#include "bridge/script_loader.h"

namespace bridge_test {

// Scripts from memory, with a log of every name asked for. Like the framework's loader, a name without
// ".lua" is looked up with it.
class MapLoader : public bridge::ScriptLoader {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) override {
    asked.push_back(fileName);
    std::string name = fileName;
    if (!name.ends_with(".lua")) name += ".lua";
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
};

}  // namespace bridge_test
