#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundles/asset_bundle.h"
#include "engine/core/routine.h"
#include "framework/resource/asset_loader.h"

namespace CorvaneFramework {

class ResourceManager;

// The record of one bundle of the manifest: its dependencies, sizes, reference count, load state and
// the opened bundle. Records are shared: a load routine keeps the records it works on alive even when
// the manifest is read again meanwhile. Dependencies are weak, so a cycle in the manifest frees.
class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
 public:
  static constexpr int LOAD_MODE_NONE = 0;
  static constexpr int LOAD_MODE_SYNC = 1;
  static constexpr int LOAD_MODE_ASYNC = 2;

  std::string m_BundleName;
  std::vector<std::string> m_DepList;
  std::vector<std::weak_ptr<AssetBundleInfo>> m_DepAssetBundleList;
  std::vector<std::string> m_AssetNameList;
  std::vector<std::string> m_FileNameList;
  std::int64_t fileSize = 0;
  std::int64_t retainedSize = 0;
  int m_ReferencedCount = 0;
  engine::assets::AssetBundlePtr m_AssetBundle;
  int loadMode = LOAD_MODE_NONE;
  std::shared_ptr<engine::assets::BundleOpenOperation> m_LoadFileRequest;

  // True while the bundle is open.
  bool IsOpen() const { return m_AssetBundle && m_AssetBundle->IsOpen(); }

  engine::assets::AssetBundlePtr LoadAssetBundle(const AssetLoader& loader);
  std::shared_ptr<engine::assets::BundleOpenOperation> LoadAssetBundleAsync(const AssetLoader& loader);
  // A frame routine; `self` keeps the record alive while it waits.
  static engine::Routine LoadAssetBundleAsyncRoutine(std::shared_ptr<AssetBundleInfo> self, AssetLoader loader);
  static engine::Routine WaitLoadAssetBundleAsync(std::shared_ptr<AssetBundleInfo> self,
                                                  std::shared_ptr<engine::assets::BundleOpenOperation> request);
  bool IsInAsyncLoading() const { return loadMode == LOAD_MODE_ASYNC; }
  void Unload(bool unloadAllLoadedObjects);
  void InitDepAssetBundleList(ResourceManager& manager);
  void AddDependence(std::string name) { m_DepList.push_back(std::move(name)); }
  void AddAssetName(std::string name) { m_AssetNameList.push_back(std::move(name)); }
  void AddFileName(std::string name) { m_FileNameList.push_back(std::move(name)); }

  // What every open ends with: the request forgotten, the bundle taken (or a second copy closed), and a
  // bundle nobody references any more closed again at once.
  void OnLoadDone(engine::assets::AssetBundlePtr bundle);
};

}  // namespace CorvaneFramework
