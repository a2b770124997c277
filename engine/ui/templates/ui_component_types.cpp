/*
 * Fills the shared component factory with the UI's types, once per process even when several
 * threads ask at the same moment, and checks fixed-length number arrays for the registration code.
 */
#include "engine/ui/templates/ui_component_types.h"

#include <mutex>

namespace engine {

void RegisterUiComponentTypes() {
  static std::once_flag once;
  // If a registration throws, the flag stays unset and the next call runs all three again.
  std::call_once(once, [] {
    auto& factory = assets::ComponentFactory::Shared();
    ui_templates::RegisterLayoutTypes(factory);
    ui_templates::RegisterGraphicTypes(factory);
    ui_templates::RegisterControlTypes(factory);
  });
}

namespace ui_templates {
std::optional<std::vector<float>> Numbers(const assets::ComponentSettings& s, const char* key, std::size_t count) {
  std::optional<std::vector<float>> v = s.Get<std::vector<float>>(key);
  if (v && v->size() != count) {
    s.Warn(key, "not an array of " + std::to_string(count) + " numbers");
    return std::nullopt;
  }
  return v;
}
}  // namespace ui_templates

}  // namespace engine
