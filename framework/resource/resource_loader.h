#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <stack>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/routine.h"
#include "framework/resource/asset_bundle_info.h"
#include "framework/resource/asset_loader.h"
#include "framework/resource/load_asset_request.h"

namespace CorvaneFramework {

class ResourceManager;

// The work behind every load and unload of the resource manager: reference counts per bundle, counts per
// group, the queue of asynchronous loads and the list of delayed unloads. Owned (shared) by the manager
// and by the load routines still running, so a manifest reload never pulls it from under one.
class ResourceLoader : public std::enable_shared_from_this<ResourceLoader> {
 public:
  static constexpr int kPrimedSetCount = 2;
  using AssetType = engine::assets::AssetType;
  using Record = std::shared_ptr<AssetBundleInfo>;

  explicit ResourceLoader(ResourceManager& resourceManager) : m_ResourceManager(resourceManager) {}

  void Init() { InitHashSetPool(); }
  void InitHashSetPool();
  std::size_t HashSetPoolSize() const { return hashSetPoolStack.size(); }

  engine::Object* LoadAsset(const std::string& groupName, const std::string& assetName, AssetType type);
  // Null when the asset or its bundle is unknown or the bundle did not open.
  std::optional<std::vector<engine::Object*>> LoadAllAsset(const std::string& groupName,
                                                           const std::string& assetName);
  void LoadAssetAsync(const std::string& groupName, const std::string& assetName, AssetType type,
                      std::function<void(engine::Object*)> action, bridge::LuaFunction func);

  void UnloadAssetBundleByGroup(const std::string& groupName, bool unloadAllLoadObject = true,
                                bool asyncUnload = true, int delaySecs = 5);
  void UnloadAssetBundle(const std::string& abName, bool unloadAllLoadObject);

  void Update() {
    DoAsyncLoad();
    DoAsyncUnload();
  }
  void DoAsyncLoad();
  void DoAsyncUnload();
  void Clear();

  // Logs every open bundle of the manifest with its count and the groups holding it.
  void ReportOpenBundles() const;

  int AsyncLoadNum() const { return asyncLoadNum; }
  std::size_t QueuedLoads() const { return m_LoadRequests.size(); }
  std::size_t PendingUnloads() const { return m_UnloadRequests.size(); }
  // The group's count for a bundle (0 when none).
  int GroupCount(const std::string& groupName, const std::string& abName) const;
  bool HasGroup(const std::string& groupName) const { return m_GroupAssetBundle.count(groupName) != 0; }

 private:
  using NameSet = std::set<std::string>;
  // Bundle counts of one group, in the order the bundles first entered it.
  struct GroupCounts {
    std::vector<std::string> order;
    std::unordered_map<std::string, int> counts;
  };

  std::unique_ptr<NameSet> TakeSet();
  void ReturnSet(std::unique_ptr<NameSet> set);

  Record Find(const std::string& assetName, std::string& abName) const;
  void AddGroupAsset(const std::string& groupName, const std::string& abName);
  void UpdateReferencedCount(const Record& record);
  std::vector<Record> GetNeedLoadAssetBundleInfos(const Record& main);
  bool IsReady(const Record& record);
  engine::assets::AssetBundlePtr PrepareSync(const std::string& groupName, const Record& record);
  void ReferenceDown(const std::string& abName, bool unloadAllLoadObject, bool recursive, int cutCount,
                     bool evenIfClosed);
  // Group releases pass evenIfClosed: they subtract what the group took whatever the bundle's state.
  void ReferenceDownWalk(const Record& record, bool unloadAllLoadObject, bool recursive, int cutCount,
                         NameSet& visited);
  static engine::Routine LoadRoutine(std::shared_ptr<ResourceLoader> self, std::shared_ptr<LoadAssetRequest> request);

  std::stack<std::unique_ptr<NameSet>> hashSetPoolStack;
  std::deque<std::shared_ptr<LoadAssetRequest>> m_LoadRequests;
  std::vector<AsyncUnloadInfo> m_UnloadRequests;
  std::unordered_map<std::string, GroupCounts> m_GroupAssetBundle;
  int asyncLoadNum = 0;
  ResourceManager& m_ResourceManager;
  AssetLoader m_AssetLoader;
};

}  // namespace CorvaneFramework
