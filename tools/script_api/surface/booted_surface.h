// The script surface of the framework as a game gets it: the player's game booted for real, then the
// classes its Lua state was given, read from the binder's records.
#pragma once

#include <string>
#include <vector>

#include "bridge/script_surface.h"

namespace corvane_script_api {

// Boots the framework in a scratch folder (removed afterwards) through the start scene, the way the
// player does, and lists what the Lua manager's state registered. Throws std::runtime_error when the boot
// does not reach a Lua state.
std::vector<bridge::ClassSurface> BootAndListSurface();

// The reference page (docs/script-api.md) for a listing.
std::string RenderMarkdown(const std::vector<bridge::ClassSurface>& classes);

// Engine types ("Engine.*") are the platform's, not the framework's.
bool IsEngineClass(const std::string& name);

}  // namespace corvane_script_api
