// A bundle file is refused or opens; an open one loads every asset (decoders included) and closes again
// without leaving anything behind. Each input also runs a second time with its checksums made right, so
// the search reaches the table records and the asset decoders instead of stopping at a CRC.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/asset_bundle.h"
#include "engine/assets/bundles/bundle_registry.h"
#include "engine/core/engine.h"

namespace {

using namespace engine::assets;

engine::Engine& TheEngine() {
  static engine::Engine* engine = [] {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    return new engine::Engine(config);
  }();
  return *engine;
}

void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Get32(const std::vector<std::uint8_t>& f, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, f.data() + at, 4);
  return v;
}

// Rewrites the total size, the table's CRC and, once the table reads, every payload CRC in it.
void Reseal(std::vector<std::uint8_t>& f) {
  if (f.size() < kBundleHeaderSize) return;
  for (int i = 0; i < 8; ++i) f[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::uint64_t(f.size()) >> (8 * i));
  const std::uint32_t tableSize = Get32(f, 16);
  if (tableSize > f.size() - kBundleHeaderSize) return;
  auto table = [&] { return std::span<const std::uint8_t>(f).subspan(kBundleHeaderSize, tableSize); };
  Put32(f, 28, Crc32(table()));
  std::vector<BundleEntry> entries;
  try {
    entries = ReadBundleTable(f);
  } catch (const BundleFormatError&) {
    return;
  }
  // Walk the records again to find where each CRC sits.
  std::size_t at = kBundleHeaderSize;
  for (const BundleEntry& e : entries) {
    at += 2 + e.path.size() + 2 + e.name.size() + 1 + 1 + 8 + 8;
    Put32(f, at, Crc32(PayloadOf(f, e)));
    at += 4;
  }
  Put32(f, 28, Crc32(table()));
}

void Exercise(std::vector<std::uint8_t> bytes) {
  engine::Engine& engine = TheEngine();
  auto bundle = AssetBundle::Open(engine, "fuzz.bundle", std::move(bytes));
  if (!bundle) return;
  for (const auto& entry : bundle->Entries()) bundle->LoadAsset(entry.path, AssetType::kAny);
  bundle->LoadAllAssets();
  bundle->Unload(true);
  if (!GetBundleRegistry(engine).OpenBundles().empty()) std::abort();
  engine.GetLoop().Step(0.02f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  Exercise(bytes);
  Reseal(bytes);
  Exercise(std::move(bytes));
  return 0;
}
