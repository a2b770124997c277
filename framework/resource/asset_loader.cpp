/*
 * Reads a bundle's whole file into memory, then hands the bytes to the engine, which opens them at
 * once or through a request. Both ways share Read, so the file read blocks the caller even in an
 * async load; only the work behind OpenAsync is waited for.
 */
#include "framework/resource/asset_loader.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "framework/resource/asset_bundle_info.h"

namespace CorvaneFramework {

std::optional<std::vector<std::uint8_t>> AssetLoader::Read(const std::string& fileName, std::string& path) {
  std::optional<std::string> found = FileUtils::GetFilePath(fileName, false, false);
  if (!found) return std::nullopt;
  path = *found;
  try {
    // A read that throws becomes an empty result, so callers handle a missing and an unreadable
    // file alike; only the unreadable one is logged.
    return FileUtils::getFileContent(path);
  } catch (const std::exception& e) {
    engine::Engine::Current().GetConsole().Error("open failed for '" + path + "': " + e.what());
    return std::nullopt;
  }
}

engine::assets::AssetBundlePtr AssetLoader::LoadAssetBundle(const std::string& fileName) const {
  std::string path;
  auto bytes = Read(fileName, path);
  if (!bytes) return nullptr;
  return engine::assets::AssetBundle::Open(engine::Engine::Current(), path, std::move(*bytes));
}

std::shared_ptr<engine::assets::BundleOpenOperation> AssetLoader::LoadAssetBundleAsync(
    const std::string& fileName) const {
  std::string path;
  auto bytes = Read(fileName, path);
  if (!bytes) return nullptr;
  return engine::assets::AssetBundle::OpenAsync(engine::Engine::Current(), path, std::move(*bytes));
}

engine::Routine AssetLoader::LoadAssetBundleAsync(std::string fileName, std::shared_ptr<AssetBundleInfo> bundleInfo) {
  auto request = AssetLoader().LoadAssetBundleAsync(fileName);
  // Stored before the wait, so that a blocking load of the same record can find this request and
  // finish it early.
  bundleInfo->m_LoadFileRequest = request;
  if (!request) {
    co_await engine::NextFrame();
    co_return;
  }
  co_await engine::WaitFor(request);
}

std::string AssetLoader::LoadText(const std::string& fileName) const {
  throw std::logic_error("AssetLoader.LoadText is not implemented ('" + fileName + "')");
}

}  // namespace CorvaneFramework
