#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "engine/assets/bundles/asset_bundle.h"
#include "engine/core/routine.h"

namespace CorvaneFramework {

class AssetBundleInfo;

// Turns a bundle name into its file on the resource search path (hashed name, first directory that
// has it) and asks the engine to open it. The file is read through the framework's file reads, so on
// the android platform a packaged bundle comes through the host activity. Stateless: copies are free.
class AssetLoader {
 public:
  // Null when the file is not on the search path or is not a bundle.
  engine::assets::AssetBundlePtr LoadAssetBundle(const std::string& fileName) const;
  // No request when the file is not on the search path.
  std::shared_ptr<engine::assets::BundleOpenOperation> LoadAssetBundleAsync(const std::string& fileName) const;
  // Stores the request in the record and waits for it (a frame routine).
  static engine::Routine LoadAssetBundleAsync(std::string fileName, std::shared_ptr<AssetBundleInfo> bundleInfo);
  // Bundles hold no loose texts here: always raises a not-implemented error.
  [[noreturn]] std::string LoadText(const std::string& fileName) const;

 private:
  static std::optional<std::vector<std::uint8_t>> Read(const std::string& fileName, std::string& path);
};

}  // namespace CorvaneFramework
