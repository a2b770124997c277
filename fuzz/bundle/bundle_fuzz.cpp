// A bundle file is refused or opens; an open one loads every asset (decoders included) and closes again
// without leaving anything behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/asset_bundle.h"
#include "engine/assets/bundles/bundle_registry.h"
#include "engine/core/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Engine* engine = [] {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    return new engine::Engine(config);
  }();
  std::vector<std::uint8_t> bytes(data, data + size);
  auto bundle = engine::assets::AssetBundle::Open(*engine, "fuzz.bundle", std::move(bytes));
  if (!bundle) return 0;
  for (const auto& entry : bundle->Entries()) bundle->LoadAsset(entry.path, engine::assets::AssetType::kAny);
  bundle->LoadAllAssets();
  bundle->Unload(true);
  if (!engine::assets::GetBundleRegistry(*engine).OpenBundles().empty()) std::abort();
  engine->GetLoop().Step(0.02f);
  return 0;
}
