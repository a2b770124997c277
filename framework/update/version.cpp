/*
 * Looks the client version up once and keeps the first value found in a static, which later calls
 * return without reading anything.
 */
#include "framework/update/version.h"

#include "engine/assets/builtin_resources.h"
#include "framework/io/file_utils.h"

namespace CorvaneFramework {

std::optional<std::string> Version::GetVersion() {
  // Tests presence, not content, so a cached empty text also ends the search.
  if (CLIENT_VERSION) return CLIENT_VERSION;
  std::optional<std::string> version = FileUtils::ReadAllText("client_version", true);
  if (!version) {
    if (auto builtin = engine::BuiltinResources::Shared().Load<engine::TextResource>("client_version")) {
      version = builtin->text;
    }
  }
  if (version) CLIENT_VERSION = version;
  return version;
}

}  // namespace CorvaneFramework
