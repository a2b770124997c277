#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/handle.h"
#include "framework/core/corvane_manager.h"
#include "framework/resource/asset_bundle_info.h"
#include "framework/resource/resource_loader.h"

namespace CorvaneFramework {

// Knows which asset lives in which bundle and serves the scripts' loads. At start-up it only sets the
// resource search paths and the load limits; the bundle manifest is read when the scripts ask for it
// (InitResources), and may be read again after an update.
class ResourceManager : public CorvaneManager {
 public:
  using Action = std::function<void()>;
  using Asset = engine::Handle<engine::Object>;
  using AssetType = engine::assets::AssetType;
  using Record = std::shared_ptr<AssetBundleInfo>;

  static constexpr const char* kManifestName = "StreamingAssets.xml";

  ResourceManager();

  // Puts the packaged, then the persistent directory at the back of the resource search path, reports
  // the client version on the console, sets the limits, creates the loader (releasing any earlier one)
  // and calls initOK before returning. The manifest name is not used.
  void Initialize(const std::string& manifestName, const Action& initOK);
  // Reads the manifest found first on the search path and starts over with it. A manifest that does not
  // parse raises its error and leaves the current maps and loader as they were.
  void InitResources();
  // Parses manifest text and, when it is whole, replaces the maps and the loader.
  void InitConfig(std::string_view text);

  std::optional<std::string> GetABName(const std::string& assetName) const;
  Record GetAssetBundleInfo(const std::string& abName) const;
  bool HasAssetBundleInfo(const std::string& abName) const { return m_ABMap.count(abName) != 0; }
  // The records in manifest order.
  const std::vector<Record>& Records() const { return m_Records; }
  // Throws std::overflow_error past 2147483647.
  int CalcAssetsSize(const std::vector<std::string>& assets) const;
  std::optional<std::string> LoadText(const std::string& fileName) const;

  void SetAsyncPriority(int priority);
  void SetAsyncUploadBufferSize(int size);
  void SetAsyncUploadTimeSlice(int ms);
  void UnloadUnusedAssets();

  void UnloadAssetBundleByGroup(const std::string& groupName, bool unloadAllLoadObject = true,
                                bool asyncUnload = true, int delaySecs = 5);
  void UnloadAssetBundle(const std::string& abName, bool unloadAllLoadObject);

  // Typed loads, named as scripts call them.
  Asset Load(const std::string& groupName, const std::string& assetName, AssetType type);
  void LoadAsync(const std::string& groupName, const std::string& assetName, AssetType type,
                 bridge::LuaFunction func);
  std::optional<std::vector<Asset>> LoadAllAsset(const std::string& groupName, const std::string& assetName);
  void LoadAtlasAsset(const std::string& groupName, const std::string& assetName);
  Asset GetSpriteFromAtlas(const std::string& groupName, const std::string& assetName, const std::string& picName);

  int MaxAsyncLoadNum() const { return maxAsyncLoadNum_; }
  void MaxAsyncLoadNum(int value) { maxAsyncLoadNum_ = value; }
  int MaxAsyncUnloadNum() const { return maxAsyncUnloadNum_; }
  void MaxAsyncUnloadNum(int value) { maxAsyncUnloadNum_ = value; }

  ResourceLoader* GetResourceLoader() const { return m_ResourceLoader.get(); }

 protected:
  void OnUpdate() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void NewLoader();

  int maxAsyncLoadNum_ = 0;
  int maxAsyncUnloadNum_ = 0;
  std::shared_ptr<ResourceLoader> m_ResourceLoader;
  // Short asset name -> the record of its bundle (owned by m_ABMap).
  std::unordered_map<std::string, const AssetBundleInfo*> m_FileABMap;
  std::unordered_map<std::string, Record> m_ABMap;
  std::vector<Record> m_Records;
  bool reported_ = false;
};

}  // namespace CorvaneFramework
