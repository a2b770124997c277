// Scripts every pack carries besides the game's own.
#pragma once

#include <vector>

#include "tools/pack/scripts/script_packer.h"

namespace corvane::pack {

// The bridge's support script, which the state loads through the script loader when it starts.
std::vector<ExtraScript> SupportScripts();

}  // namespace corvane::pack
