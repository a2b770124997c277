/*
 * Opens bundles for requested assets and closes them again by reference count. A load looks up the
 * asset's bundle, adds one to the group's tally and one to the counts of the bundle and its
 * dependencies, opens what is closed and then takes the asset out. The synchronous path runs
 * through PrepareSync; the asynchronous one waits in m_LoadRequests until DoAsyncLoad starts a
 * LoadRoutine for it. A release walks the dependencies in the same way and subtracts, unloading an
 * open bundle once its count is 0 or less. Queued loads and delayed unloads advance through
 * repeated calls of Update.
 */
#include "framework/resource/resource_loader.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "framework/log/log.h"
#include "framework/resource/resource_manager.h"

namespace CorvaneFramework {

namespace {
constexpr const char* kAssetPrefix = "Assets/Res/";

// Runs its action when the scope ends, however it ends: a routine destroyed mid-wait included.
template <class F>
struct ScopeExit {
  F f;
  ~ScopeExit() { f(); }
};
template <class F>
ScopeExit(F) -> ScopeExit<F>;
}  // namespace

void ResourceLoader::InitHashSetPool() {
  while (hashSetPoolStack.size() < kPrimedSetCount) hashSetPoolStack.push(std::make_unique<NameSet>());
}

// An empty pool is no error: a new set is made, and ReturnSet later keeps it, so the pool can grow
// past its primed size.
std::unique_ptr<ResourceLoader::NameSet> ResourceLoader::TakeSet() {
  if (hashSetPoolStack.empty()) return std::make_unique<NameSet>();
  auto set = std::move(hashSetPoolStack.top());
  hashSetPoolStack.pop();
  return set;
}

void ResourceLoader::ReturnSet(std::unique_ptr<NameSet> set) {
  // The walks treat a name found in the set as already handled, so a leftover name would make the
  // next walk skip that bundle.
  set->clear();
  hashSetPoolStack.push(std::move(set));
}

ResourceLoader::Record ResourceLoader::Find(const std::string& assetName, std::string& abName) const {
  std::optional<std::string> name = m_ResourceManager.GetABName(assetName);
  if (!name) return nullptr;
  abName = *name;
  return m_ResourceManager.GetAssetBundleInfo(abName);
}

void ResourceLoader::AddGroupAsset(const std::string& groupName, const std::string& abName) {
  GroupCounts& group = m_GroupAssetBundle[groupName];
  // emplace leaves an existing count alone, so order gets each bundle once: loading A, B, A gives
  // order A, B and counts 2 and 1.
  auto [it, fresh] = group.counts.emplace(abName, 0);
  if (fresh) group.order.push_back(abName);
  ++it->second;
  Log::debugFormat("[rmgr]group reference update add groupName:{0}, abName:{1}, value:{2}", groupName, abName,
                   it->second);
}

int ResourceLoader::GroupCount(const std::string& groupName, const std::string& abName) const {
  auto g = m_GroupAssetBundle.find(groupName);
  if (g == m_GroupAssetBundle.end()) return 0;
  auto c = g->second.counts.find(abName);
  return c == g->second.counts.end() ? 0 : c->second;
}

// Adds one to each bundle reached, however many paths lead to it: with A on B and C, and both on
// D, one load of A raises D by 1. ReferenceDownWalk visits by the same rule, so a release takes
// off what a load put on.
void ResourceLoader::UpdateReferencedCount(const Record& record) {
  auto visited = TakeSet();
  std::vector<Record> stack{record};
  // Depth-first, the record first, dependencies in list order.
  while (!stack.empty()) {
    Record r = std::move(stack.back());
    stack.pop_back();
    if (!visited->insert(r->m_BundleName).second) continue;
    ++r->m_ReferencedCount;
    Log::debugFormat("[rmgr]reference update add abName:{0}, value:{1}", r->m_BundleName, r->m_ReferencedCount);
    // Pushed in reverse because the stack hands back the last one first: for the list B, C it
    // pushes C, then B, and pops B.
    for (auto it = r->m_DepAssetBundleList.rbegin(); it != r->m_DepAssetBundleList.rend(); ++it) {
      if (auto dep = it->lock()) stack.push_back(std::move(dep));
    }
  }
  ReturnSet(std::move(visited));
}

// Lists closed bundles, the main one first, then each dependency ahead of its own: with all four
// closed, A on B and C, and B on D, the result is A, B, D, C.
std::vector<ResourceLoader::Record> ResourceLoader::GetNeedLoadAssetBundleInfos(const Record& main) {
  std::vector<Record> out;
  out.reserve(1 + main->m_DepAssetBundleList.size());
  auto visited = TakeSet();
  visited->insert(main->m_BundleName);
  if (!main->IsOpen()) out.push_back(main);
  auto walk = [&](auto& self, const Record& parent) -> void {
    for (const auto& weak : parent->m_DepAssetBundleList) {
      Record dep = weak.lock();
      if (!dep || dep->IsOpen()) continue;
      // Marking names before descending ends the recursion when bundles depend on each other;
      // without it a cycle of closed bundles would recurse without end.
      if (!visited->insert(dep->m_BundleName).second) {
        Log::warnFormat("assetbundle loop depend abName:{0}, {1}", parent->m_BundleName, dep->m_BundleName);
        continue;
      }
      out.push_back(dep);
      self(self, dep);
    }
  };
  walk(walk, main);
  ReturnSet(std::move(visited));
  return out;
}

bool ResourceLoader::IsReady(const Record& record) {
  // The whole closure must be open, not only the direct dependencies: a bundle two steps down that is
  // still closed would leave references of the asset unresolved.
  auto visited = TakeSet();
  std::vector<Record> stack{record};
  bool ready = true;
  while (ready && !stack.empty()) {
    Record r = std::move(stack.back());
    stack.pop_back();
    if (!visited->insert(r->m_BundleName).second) continue;
    if (!r->IsOpen()) ready = false;
    for (const auto& weak : r->m_DepAssetBundleList) {
      if (auto dep = weak.lock()) stack.push_back(std::move(dep));
    }
  }
  ReturnSet(std::move(visited));
  return ready;
}

// The shared first half of LoadAsset and LoadAllAsset. The counts go up before opening and stay up
// if the bundle fails to open; the group's tally has risen by the same one, so releasing the group
// brings them back down.
engine::assets::AssetBundlePtr ResourceLoader::PrepareSync(const std::string& groupName, const Record& record) {
  Log::debugFormat("[rmgr]load asset moduleName:{0}, abName:{1} start", groupName, record->m_BundleName);
  AddGroupAsset(groupName, record->m_BundleName);
  UpdateReferencedCount(record);
  if (!IsReady(record)) {
    for (const Record& r : GetNeedLoadAssetBundleInfos(record)) r->LoadAssetBundle(m_AssetLoader);
  }
  if (!record->IsOpen()) {
    Log::warnFormat("load asset error, moduleName:{0}, abName:{1} end", groupName, record->m_BundleName);
    return nullptr;
  }
  return record->m_AssetBundle;
}

engine::Object* ResourceLoader::LoadAsset(const std::string& groupName, const std::string& assetName, AssetType type) {
  std::string abName;
  Record record = Find(assetName, abName);
  if (!record) return nullptr;
  auto bundle = PrepareSync(groupName, record);
  if (!bundle) return nullptr;
  auto asset = bundle->LoadAsset(kAssetPrefix + assetName, type);
  Log::debugFormat("[rmgr]load asset moduleName:{0}, abName:{1} end", groupName, assetName);
  return asset.get();
}

std::optional<std::vector<engine::Object*>> ResourceLoader::LoadAllAsset(const std::string& groupName,
                                                                         const std::string& assetName) {
  std::string abName;
  Record record = Find(assetName, abName);
  if (!record) return std::nullopt;
  auto bundle = PrepareSync(groupName, record);
  if (!bundle) return std::nullopt;
  std::vector<engine::Object*> out;
  for (const auto& asset : bundle->LoadAllAssets()) out.push_back(asset.get());
  Log::debugFormat("[rmgr]load asset moduleName:{0}, abName:{1} end", groupName, assetName);
  return out;
}

void ResourceLoader::LoadAssetAsync(const std::string& groupName, const std::string& assetName, AssetType type,
                                    std::function<void(engine::Object*)> action, bridge::LuaFunction func) {
  std::string abName;
  Record record = Find(assetName, abName);
  if (!record) {
    // The script learns of the miss before this call returns; the reference goes with the call.
    bridge::LuaFunction call = std::move(func);
    call.Call(nullptr, assetName);
    call.Dispose();
    return;
  }
  // No count is taken while the request waits; LoadRoutine adds them when it starts. The record
  // found here travels along, so the name is not looked up again.
  auto request = std::make_shared<LoadAssetRequest>();
  request->m_AssetType = type;
  request->m_AssetName = assetName;
  request->m_LuaFunc = std::move(func);
  request->m_SharpFunc = std::move(action);
  request->m_GroupName = groupName;
  request->m_ABName = abName;
  request->m_AssetBundleInfo = record;
  m_LoadRequests.push_back(std::move(request));
}

void ResourceLoader::DoAsyncLoad() {
  // The limit is read on each call, so a change applies from the next one. One request at most
  // starts per call, oldest first: 5 queued loads need at least 5 calls.
  if (asyncLoadNum >= m_ResourceManager.MaxAsyncLoadNum() || m_LoadRequests.empty()) return;
  auto request = std::move(m_LoadRequests.front());
  m_LoadRequests.pop_front();
  m_ResourceManager.StartRoutine(LoadRoutine(shared_from_this(), std::move(request)));
}

engine::Routine ResourceLoader::LoadRoutine(std::shared_ptr<ResourceLoader> self,
                                            std::shared_ptr<LoadAssetRequest> request) {
  ++self->asyncLoadNum;
  // However the routine ends (an exception, its owner destroyed mid-wait), the running count comes down
  // and the Lua function is let go, so failures cannot use up the load slots for good.
  ScopeExit done{[self, request] {
    // Clear sets the number to 0 while routines may still be waiting; without the floor, one of
    // them ending later would leave -1 and allow a load above the limit.
    self->asyncLoadNum = std::max(0, self->asyncLoadNum - 1);
    request->m_LuaFunc.Dispose();
  }};
  const Record record = request->m_AssetBundleInfo;
  const bool ready = self->IsReady(record);
  self->AddGroupAsset(request->m_GroupName, request->m_ABName);
  self->UpdateReferencedCount(record);
  request->totalSize = record->fileSize + record->retainedSize;
  if (!ready) {
    for (const Record& r : self->GetNeedLoadAssetBundleInfos(record)) {
      co_await AssetBundleInfo::LoadAssetBundleAsyncRoutine(r, self->m_AssetLoader);
      request->loadedSize += r->fileSize;
    }
  }
  auto report = [&request](engine::Object* asset, bool withArguments) {
    try {
      if (withArguments) {
        request->m_LuaFunc.Call(engine::Handle<engine::Object>(asset), request->m_AssetName);
      } else {
        request->m_LuaFunc.Call();
      }
    } catch (const std::exception& e) {
      Log::errorFormat("async load asset {0}, call lua error", e, request->m_AssetName);
    }
    request->m_LuaFunc.Dispose();
  };
  // Checked again after the waits: the bundle can have failed to open, or been unloaded by a
  // release in the meantime.
  engine::assets::AssetBundlePtr bundle = record->IsOpen() ? record->m_AssetBundle : nullptr;
  if (!bundle) {
    Log::warnFormat("OnLoadAssetAsync error, abName:{0} miss", request->m_ABName);
    report(nullptr, true);
  } else if (request->m_AssetName.ends_with(".scene")) {
    report(nullptr, false);
  } else {
    auto op = bundle->LoadAssetAsync(kAssetPrefix + request->m_AssetName, request->m_AssetType);
    co_await engine::WaitFor(op);
    // A bundle closed while the asset loaded hands out nothing.
    engine::Object* asset = bundle->IsOpen() && op->Asset() && !op->Asset()->IsDestroyed() ? op->Asset().get() : nullptr;
    report(asset, true);
  }
}

void ResourceLoader::ReferenceDown(const std::string& abName, bool unloadAllLoadObject, bool recursive,
                                   int cutCount, bool evenIfClosed) {
  Log::debugFormat("[rmgr]unload asset abName:{0} start", abName);
  Record record = m_ResourceManager.GetAssetBundleInfo(abName);
  if (!record) return;
  if (!evenIfClosed && !record->IsOpen()) return;
  auto visited = TakeSet();
  ReferenceDownWalk(record, unloadAllLoadObject, recursive, cutCount, *visited);
  ReturnSet(std::move(visited));
}

void ResourceLoader::ReferenceDownWalk(const Record& record, bool unloadAllLoadObject, bool recursive, int cutCount,
                                       NameSet& visited) {
  if (!visited.insert(record->m_BundleName).second) return;
  record->m_ReferencedCount -= cutCount;
  Log::debugFormat("[rmgr]reference update minus abName:{0}, value:{1}", record->m_BundleName,
                   record->m_ReferencedCount);
  // With a count of 3, a cut of 2 leaves 1 and the bundle open; a further cut of 1 reaches 0 and
  // unloads it. A closed bundle is only counted down.
  if (record->m_ReferencedCount <= 0 && record->IsOpen()) {
    record->Unload(unloadAllLoadObject);
    Log::debugFormat("[rmgr]unload asset assetName:{0} succ", record->m_BundleName);
  }
  if (!recursive) return;
  for (const auto& weak : record->m_DepAssetBundleList) {
    Record dep = weak.lock();
    // A dependency that is not open still has its count reduced: it took the reference as well.
    if (dep) ReferenceDownWalk(dep, unloadAllLoadObject, recursive, cutCount, visited);
  }
}

void ResourceLoader::UnloadAssetBundleByGroup(const std::string& groupName, bool unloadAllLoadObject,
                                              bool asyncUnload, int delaySecs) {
  auto it = m_GroupAssetBundle.find(groupName);
  if (it == m_GroupAssetBundle.end()) return;
  // Taken out of the map before anything is released, so the closing report no longer names this
  // group and a later load starts a new tally.
  GroupCounts group = std::move(it->second);
  m_GroupAssetBundle.erase(it);
  for (const std::string& abName : group.order) {
    if (!m_ResourceManager.HasAssetBundleInfo(abName)) continue;
    const int count = group.counts[abName];
    if (asyncUnload) {
      // The bundle keeps its count during the delay. If the group loads it again meanwhile, 1
      // becomes 2, the due release cuts it back to 1, and the bundle stays open without being
      // reopened.
      m_UnloadRequests.push_back({groupName, abName, count, static_cast<float>(delaySecs), unloadAllLoadObject});
    } else {
      Log::debugFormat("[rmgr]unload by group groupName:{0}, abName:{1}, value:{2} start", groupName, abName, count);
      ReferenceDown(abName, unloadAllLoadObject, true, count, true);
      Log::debugFormat("[rmgr]unload by group groupName:{0}, abName:{1}, value:{2} end", groupName, abName, count);
    }
  }
  Log::debugFormat("[rmgr]unload group groupName:{0}", groupName);
  ReportOpenBundles();
}

void ResourceLoader::UnloadAssetBundle(const std::string& abName, bool unloadAllLoadObject) {
  // Cuts a single reference from the bundle and its dependencies; when the named bundle is closed,
  // nothing changes.
  ReferenceDown(abName, unloadAllLoadObject, true, 1, false);
}

void ResourceLoader::DoAsyncUnload() {
  if (m_UnloadRequests.empty()) return;
  const float delta = engine::Engine::Current().GetTime().Delta();
  const int limit = m_ResourceManager.MaxAsyncUnloadNum();
  int done = 0;
  // Every entry is visited: due ones are carried out up to the limit, the others keep counting down.
  std::vector<AsyncUnloadInfo> due;
  for (auto it = m_UnloadRequests.begin(); it != m_UnloadRequests.end();) {
    // Tested before the countdown, so an entry reaching 0 is released on a later call: a delay of
    // 5 with steps of 0.5 is used up after 10 calls and due on the 11th. Past the limit a due
    // entry stays, ahead of newer ones.
    if (it->DelaySec <= 0) {
      if (done < limit) {
        due.push_back(std::move(*it));
        it = m_UnloadRequests.erase(it);
        ++done;
        continue;
      }
    } else {
      it->DelaySec -= delta;
    }
    ++it;
  }
  for (const AsyncUnloadInfo& info : due) {
    ReferenceDown(info.AbName, info.UnloadAllLoadObject, true, info.ReferenceNum, true);
  }
}

// Must run while the manager still holds the records of this loader's manifest, since both loops
// reach the bundles through it.
void ResourceLoader::Clear() {
  auto pending = std::move(m_UnloadRequests);
  m_UnloadRequests.clear();
  for (const AsyncUnloadInfo& info : pending) {
    ReferenceDown(info.AbName, info.UnloadAllLoadObject, true, info.ReferenceNum, true);
  }
  for (const Record& record : m_ResourceManager.Records()) {
    if (!record->IsOpen()) continue;
    auto visited = TakeSet();
    // Cutting a record by its own count lands on 0 for any value, 3 - 3 as well as -1 + 1, which
    // meets the unload test. No recursion is needed, as the outer loop reaches each open record
    // itself.
    ReferenceDownWalk(record, false, false, record->m_ReferencedCount, *visited);
    ReturnSet(std::move(visited));
    // A count already at or below 0 leaves the walk with the bundle still open.
    if (record->IsOpen()) record->Unload(false);
  }
  asyncLoadNum = 0;
  m_LoadRequests.clear();
  m_GroupAssetBundle.clear();
}

void ResourceLoader::ReportOpenBundles() const {
  for (const Record& record : m_ResourceManager.Records()) {
    if (!record->IsOpen()) continue;
    std::string groups;
    for (const auto& [name, group] : m_GroupAssetBundle) {
      // Group tallies hold only bundles whose assets were asked for, so one opened purely as a
      // dependency is logged with no groups.
      if (!group.counts.count(record->m_BundleName)) continue;
      if (!groups.empty()) groups += ",";
      groups += name;
    }
    Log::infoFormat("[rmgr]open bundle abName:{0}, value:{1}, groups:{2}", record->m_BundleName,
                    record->m_ReferencedCount, groups);
  }
}

}  // namespace CorvaneFramework
