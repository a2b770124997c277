/*
 * Hands the packer the bridge's support script, name and text, as its single extra.
 */
#include "tools/pack/scripts/support_scripts.h"

#include <string>

#include "bridge/support_script.h"

namespace corvane::pack {

std::vector<ExtraScript> SupportScripts() {
  return {{bridge::kSupportScriptName, std::string(bridge::SupportScriptSource())}};
}

}  // namespace corvane::pack
