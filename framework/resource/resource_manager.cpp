/*
 * Holds the manifest's maps from asset name to bundle and hands the scripts' loads and releases to
 * a ResourceLoader. Initialize sets the limits and creates the loader; InitResources then reads
 * the manifest, and InitConfig replaces maps and loader together after the old loader has let its
 * bundles go. From then on a load asks the loader, which comes back here for GetABName and
 * GetAssetBundleInfo. OnUpdate drives the loader's queues. Until there is a loader, loads give an
 * empty result and releases do nothing.
 */
#include "framework/resource/resource_manager.h"

#include <chrono>
#include <mutex>
#include <stdexcept>

#include "engine/assets/bundles/bundle_registry.h"
#include "engine/assets/bundles/component_factory.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/templates/ui_component_types.h"
#include "framework/core/app_const.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "framework/resource/kite_creator.h"
#include "framework/resource/manifest_reader.h"
#include "framework/update/version.h"

namespace CorvaneFramework {

namespace {
// Templates and scenes in bundles name the framework's components by type.
void RegisterComponentTypes() {
  // The factory is shared by the process, so the types are registered once, however many managers
  // are constructed.
  static std::once_flag once;
  std::call_once(once, [] {
    engine::RegisterUiComponentTypes();
    auto& factory = engine::assets::ComponentFactory::Shared();
    factory.Register<KiteCreator>("KiteCreator", [](KiteCreator& k, const engine::assets::ComponentSettings& s) {
      k.AssetName = s.String("AssetName", k.AssetName);
      k.AssetGroup = s.String("AssetGroup", k.AssetGroup);
      k.TimelineID = s.Int("TimelineID", k.TimelineID);
    });
  });
}
}  // namespace

ResourceManager::ResourceManager() {
  RegisterComponentTypes();
  m_FileABMap.reserve(1024);
  m_ABMap.reserve(1024);
}

// The loader has to be held by a shared_ptr, because its DoAsyncLoad calls shared_from_this. A new
// one starts with no queued loads, no group tallies and a running count of 0.
void ResourceManager::NewLoader() {
  m_ResourceLoader = std::make_shared<ResourceLoader>(*this);
  m_ResourceLoader->InitHashSetPool();
}

void ResourceManager::Initialize(const std::string& /*manifestName*/, const Action& initOK) {
  engine::Engine& engine = GetEngine();
  FileUtils::AddSearchPath(FileUtils::GetDataPath(), false);
  FileUtils::AddSearchPath(FileUtils::GetWritePath(), false);
  engine.GetConsole().Log("client_version:" + Version::GetVersion().value_or(""));
  // Both limits start at 0, and at 0 the loader starts no asynchronous load and carries out no
  // delayed unload.
  maxAsyncLoadNum_ = AppConst::MaxAsyncLoadNum;
  maxAsyncUnloadNum_ = AppConst::MaxAsyncUnloadNum;
  // A second start-up must not leave the first loader's bundles open behind the new one.
  if (m_ResourceLoader) m_ResourceLoader->Clear();
  NewLoader();
  engine::assets::GetBundleRegistry(engine).Settings().mipmapStreaming = true;
  if (initOK) initOK();
}

void ResourceManager::InitResources() {
  Log::info("init resourcemanager start");
  std::optional<std::string> text = LoadText(kManifestName);
  if (!text) {
    Log::error("can't find StreamingAssets.xml");
    return;
  }
  InitConfig(*text);
  Log::info("init resourcemanager end");
}

void ResourceManager::InitConfig(std::string_view text) {
  const auto start = std::chrono::steady_clock::now();
  // Parsed whole before anything is replaced: a half-read manifest would make every later load wrong.
  ManifestMaps maps = ManifestReader::Parse(text);
  // Comes before the maps are replaced: Clear walks m_Records and looks bundles up by name, and
  // after the swap it would reach the new manifest's records and leave the old bundles open.
  if (m_ResourceLoader) m_ResourceLoader->Clear();
  // m_FileABMap holds plain pointers to records owned by m_ABMap, so both must come from the same
  // parse.
  m_FileABMap = std::move(maps.files);
  m_ABMap = std::move(maps.bundles);
  m_Records = std::move(maps.order);
  NewLoader();
  for (const Record& record : m_Records) record->InitDepAssetBundleList(*this);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Log::infoFormat("[rmgr]parse xml time cost:{0}", seconds);
}

std::optional<std::string> ResourceManager::GetABName(const std::string& assetName) const {
  auto it = m_FileABMap.find(assetName);
  if (it == m_FileABMap.end()) {
    Log::warn("找不到资源所在的bundle文件 " + assetName);
    return std::nullopt;
  }
  return it->second->m_BundleName;
}

ResourceManager::Record ResourceManager::GetAssetBundleInfo(const std::string& abName) const {
  auto it = m_ABMap.find(abName);
  if (it == m_ABMap.end()) {
    Log::warnFormat("该资源不在StreamingAssets.xml中, abName:{0}", abName);
    return nullptr;
  }
  return it->second;
}

// Sums per asset, not per bundle: two assets of the same bundle add its sizes twice, and
// dependencies are not added. Unknown assets are skipped.
int ResourceManager::CalcAssetsSize(const std::vector<std::string>& assets) const {
  std::int64_t total = 0;
  for (const std::string& asset : assets) {
    auto abName = GetABName(asset);
    if (!abName) continue;
    Record record = GetAssetBundleInfo(*abName);
    if (!record) continue;
    total += record->fileSize + record->retainedSize;
  }
  // The total is kept in 64 bits so that it can pass the int range and still be checked:
  // 2147483647 is returned, 2147483648 throws.
  if (total > 2147483647 || total < -2147483647 - 1) {
    throw std::overflow_error("CalcAssetsSize failed: total " + std::to_string(total) + " exceeds 2147483647");
  }
  return static_cast<int>(total);
}

std::optional<std::string> ResourceManager::LoadText(const std::string& fileName) const {
  return FileUtils::ReadAllText(fileName, false);
}

void ResourceManager::SetAsyncPriority(int priority) {
  // Only -1, 0 and 1 are taken; another value leaves the setting as it was.
  if (priority < -1 || priority > 1) return;
  engine::assets::GetBundleRegistry(GetEngine()).Settings().backgroundPriority = priority;
}

void ResourceManager::SetAsyncUploadBufferSize(int size) {
  engine::assets::GetBundleRegistry(GetEngine()).Settings().uploadBufferSize = size;
}

void ResourceManager::SetAsyncUploadTimeSlice(int ms) {
  engine::assets::GetBundleRegistry(GetEngine()).Settings().uploadTimeSlice = ms;
}

void ResourceManager::UnloadUnusedAssets() {
  engine::assets::GetBundleRegistry(GetEngine()).ReleaseUnused();
}

void ResourceManager::UnloadAssetBundleByGroup(const std::string& groupName, bool unloadAllLoadObject,
                                               bool asyncUnload, int delaySecs) {
  if (m_ResourceLoader) m_ResourceLoader->UnloadAssetBundleByGroup(groupName, unloadAllLoadObject, asyncUnload, delaySecs);
}

void ResourceManager::UnloadAssetBundle(const std::string& abName, bool unloadAllLoadObject) {
  if (m_ResourceLoader) m_ResourceLoader->UnloadAssetBundle(abName, unloadAllLoadObject);
}

ResourceManager::Asset ResourceManager::Load(const std::string& groupName, const std::string& assetName,
                                             AssetType type) {
  if (!m_ResourceLoader) return {};
  return Asset(m_ResourceLoader->LoadAsset(groupName, assetName, type));
}

void ResourceManager::LoadAsync(const std::string& groupName, const std::string& assetName, AssetType type,
                                bridge::LuaFunction func) {
  if (!m_ResourceLoader) {
    func.Call(nullptr, assetName);
    return;
  }
  m_ResourceLoader->LoadAssetAsync(groupName, assetName, type, {}, std::move(func));
}

std::optional<std::vector<ResourceManager::Asset>> ResourceManager::LoadAllAsset(const std::string& groupName,
                                                                                 const std::string& assetName) {
  if (!m_ResourceLoader) return std::nullopt;
  auto all = m_ResourceLoader->LoadAllAsset(groupName, assetName);
  // An empty optional means the asset was unknown or its bundle did not open; an empty list means
  // the bundle opened but gave no assets.
  if (!all) return std::nullopt;
  std::vector<Asset> out;
  out.reserve(all->size());
  for (engine::Object* o : *all) out.emplace_back(o);
  return out;
}

void ResourceManager::LoadAtlasAsset(const std::string& groupName, const std::string& assetName) {
  // The list is not needed here: what counts is that the atlas bundle is opened and held by the
  // group.
  LoadAllAsset(groupName, assetName);
}

ResourceManager::Asset ResourceManager::GetSpriteFromAtlas(const std::string& groupName, const std::string& assetName,
                                                           const std::string& picName) {
  // Each call is a full load and adds one to the group's count, even if no sprite matches:
  // LoadAtlasAsset followed by 3 sprites makes 4, all subtracted when the group is released.
  auto all = LoadAllAsset(groupName, assetName);
  if (!all) return {};
  for (const Asset& asset : *all) {
    // The bundle's assets need not all be sprites; the cast gives null for the others, and the
    // first sprite of that name is returned.
    auto* sprite = dynamic_cast<engine::Sprite*>(asset.Get());
    if (sprite && sprite->Name() == picName) return asset;
  }
  return {};
}

void ResourceManager::OnUpdate() {
  if (m_ResourceLoader) m_ResourceLoader->Update();
}

void ResourceManager::OnApplicationQuit() {
  // What is still open at the end tells a team which group kept what alive; reported while the log
  // file is still being written.
  if (m_ResourceLoader) m_ResourceLoader->ReportOpenBundles();
  reported_ = true;
}

void ResourceManager::OnDestroy() {
  // Covers a manager destroyed without a quit; after a quit, reported_ keeps the list from being
  // logged twice.
  if (m_ResourceLoader && !reported_) m_ResourceLoader->ReportOpenBundles();
}

}  // namespace CorvaneFramework
