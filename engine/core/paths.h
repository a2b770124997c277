// The application's directories. Set by the player's command line; tests point them at temp dirs.
#pragma once

#include <filesystem>

namespace engine {

struct Paths {
  std::filesystem::path dataPath;        // the application's own data (on desktop: the packaged folder)
  std::filesystem::path packagedPath;    // read-only packaged data (bundles, scripts, manifest)
  std::filesystem::path persistentPath;  // writable data that survives runs (updates, logs, settings)

  // "data" and "persistent" under the working directory.
  static Paths Defaults();
};

}  // namespace engine
