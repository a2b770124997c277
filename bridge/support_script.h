#pragma once

#include <string_view>

namespace bridge {

// The logical name of the bridge's support script ("corvane/looper.lua"): the state loads it through
// the script loader when it starts, so the script packer packs it with the game's scripts under this name.
inline constexpr const char* kSupportScriptName = "corvane/looper.lua";

// Its source text (bridge/looper.lua), built in.
std::string_view SupportScriptSource();

}  // namespace bridge
