#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bridge {

// Where every chunk the state runs and every required module comes from. The bridge asks for logical
// file names: "Main.lua" for a file run by name, "game/util" for `require "game.util"`; the loader
// resolves and decodes them. No value means "not found".
class ScriptLoader {
 public:
  // Constructing a loader installs it as the bridge's script loader; the newest one wins.
  ScriptLoader();
  virtual ~ScriptLoader();
  ScriptLoader(const ScriptLoader&) = delete;
  ScriptLoader& operator=(const ScriptLoader&) = delete;

  virtual std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) = 0;

  // The installed loader, or null.
  static ScriptLoader* Installed();
};

}  // namespace bridge
