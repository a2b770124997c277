// The script surface of the framework as a game gets it: the player's game booted for real, then the
// classes its Lua state was given, read from the binder's records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/script_surface.h"

namespace bridge {
class LuaState;
}
namespace engine {
class Engine;
}

namespace corvane_script_api {

// The framework booted through the start scene, the way the player does, in a scratch folder removed
// with it. Throws std::runtime_error when the boot does not reach a Lua state. One a process.
class BootedFramework {
 public:
  BootedFramework();
  ~BootedFramework();
  BootedFramework(const BootedFramework&) = delete;
  BootedFramework& operator=(const BootedFramework&) = delete;

  engine::Engine& Engine() { return *engine_; }
  bridge::LuaState& State() { return *state_; }

 private:
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
  std::unique_ptr<engine::Engine> engine_;
  bridge::LuaState* state_ = nullptr;
};

// Boots the framework in a scratch folder (removed afterwards) through the start scene, the way the
// player does, and lists what the Lua manager's state registered. Throws std::runtime_error when the boot
// does not reach a Lua state.
std::vector<bridge::ClassSurface> BootAndListSurface();

// The reference page (docs/script-api.md) for a listing.
std::string RenderMarkdown(const std::vector<bridge::ClassSurface>& classes);

// Engine types ("Engine.*") are the platform's, not the framework's.
bool IsEngineClass(const std::string& name);

}  // namespace corvane_script_api
