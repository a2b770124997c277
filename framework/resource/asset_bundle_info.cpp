/*
 * Opens and closes the file behind one bundle record, and settles what happens when a blocking
 * load overlaps a load spread over frames. loadMode and m_LoadFileRequest are the shared state: an
 * async start sets them, and OnLoadDone puts the mode back to none, which is what waiting routines
 * poll for. A user of the bundle must raise m_ReferencedCount before the load completes, or
 * OnLoadDone closes it again.
 */
#include "framework/resource/asset_bundle_info.h"

#include "framework/log/log.h"
#include "framework/resource/resource_manager.h"

namespace CorvaneFramework {

using engine::assets::AssetBundlePtr;
using engine::assets::BundleOpenOperation;

AssetBundlePtr AssetBundleInfo::LoadAssetBundle(const AssetLoader& loader) {
  if (IsOpen()) return m_AssetBundle;
  AssetBundlePtr bundle;
  // Finishing the pending request takes over its result instead of reading the file a second time;
  // the mode stays async, so OnLoadDone drops the request too.
  if (m_LoadFileRequest) bundle = m_LoadFileRequest->Finish();
  if (!bundle) {
    loadMode = LOAD_MODE_SYNC;
    bundle = loader.LoadAssetBundle(m_BundleName);
  }
  OnLoadDone(bundle);
  // Checked again because OnLoadDone closes a bundle whose reference count is zero.
  return IsOpen() ? m_AssetBundle : nullptr;
}

std::shared_ptr<BundleOpenOperation> AssetBundleInfo::LoadAssetBundleAsync(const AssetLoader& loader) {
  if (IsOpen() || loadMode == LOAD_MODE_ASYNC) return nullptr;
  loadMode = LOAD_MODE_ASYNC;
  m_LoadFileRequest = loader.LoadAssetBundleAsync(m_BundleName);
  // With no request there is no completion to end async mode, and routines polling the mode would
  // keep waiting.
  if (!m_LoadFileRequest) loadMode = LOAD_MODE_NONE;
  return m_LoadFileRequest;
}

engine::Routine AssetBundleInfo::LoadAssetBundleAsyncRoutine(std::shared_ptr<AssetBundleInfo> self,
                                                             AssetLoader loader) {
  (void)loader;
  if (self->IsOpen()) {
    co_await engine::NextFrame();
    co_return;
  }
  if (self->loadMode == LOAD_MODE_ASYNC) {
    while (self->loadMode == LOAD_MODE_ASYNC) co_await engine::NextFrame();
    co_return;
  }
  self->loadMode = LOAD_MODE_ASYNC;
  co_await AssetLoader::LoadAssetBundleAsync(self->m_BundleName, self);
  // A synchronous load may have completed the request meanwhile and already applied load done.
  if (self->loadMode != LOAD_MODE_ASYNC) co_return;
  AssetBundlePtr bundle = self->m_LoadFileRequest ? self->m_LoadFileRequest->Bundle() : nullptr;
  self->OnLoadDone(std::move(bundle));
}

engine::Routine AssetBundleInfo::WaitLoadAssetBundleAsync(std::shared_ptr<AssetBundleInfo> self,
                                                          std::shared_ptr<BundleOpenOperation> request) {
  if (request) {
    co_await engine::WaitFor(request);
    // With several waiters on one request, the first to resume applies the bundle and the others
    // find the mode already changed.
    if (self->loadMode == LOAD_MODE_ASYNC) self->OnLoadDone(request->Bundle());
    co_return;
  }
  while (self->loadMode == LOAD_MODE_ASYNC) co_await engine::NextFrame();
}

void AssetBundleInfo::OnLoadDone(AssetBundlePtr bundle) {
  if (loadMode == LOAD_MODE_ASYNC) m_LoadFileRequest.reset();
  loadMode = LOAD_MODE_NONE;
  if (!bundle) return;
  if (!IsOpen()) {
    m_AssetBundle = std::move(bundle);
  } else if (m_AssetBundle != bundle) {
    Log::warnFormat("load {0} twice", m_BundleName);
    bundle->Unload(false);
  }
  if (m_ReferencedCount <= 0) Unload(true);
}

void AssetBundleInfo::Unload(bool unloadAllLoadedObjects) {
  if (m_AssetBundle) m_AssetBundle->Unload(unloadAllLoadedObjects);
  m_AssetBundle.reset();
  m_ReferencedCount = 0;
}

void AssetBundleInfo::InitDepAssetBundleList(ResourceManager& manager) {
  m_DepAssetBundleList.clear();
  for (const std::string& dep : m_DepList) {
    // Names the manager has no record for are left out, so this list can be shorter than
    // m_DepList.
    if (auto record = manager.GetAssetBundleInfo(dep)) m_DepAssetBundleList.push_back(record);
  }
}

}  // namespace CorvaneFramework
