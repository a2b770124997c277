#include "tools/pack/scripts/support_scripts.h"

namespace corvane::pack {

std::vector<ExtraScript> SupportScripts() {
  return {};
}

}  // namespace corvane::pack
