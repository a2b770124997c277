/*
 * Tracks an engine's bundles and runs their queued completions from a hook at frame start. Bundles
 * are held weakly, so being registered does not keep one alive; pending operations and kept assets
 * are held strongly until they are completed or released.
 */
#include "engine/assets/bundles/bundle_registry.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine::assets {

BundleRegistry::BundleRegistry(Engine& engine) : engine_(engine) {
  hook_ = engine.GetLoop().AddHook(FramePhase::kFrameStart, [this] { CompletePending(); }, 0, "bundles");
}

BundleRegistry::~BundleRegistry() {
  // The hook captures this, so it must not outlive the registry.
  engine_.GetLoop().RemoveHook(hook_);
}

void BundleRegistry::Add(const AssetBundlePtr& bundle) {
  open_.push_back(bundle);
}

void BundleRegistry::Remove(const AssetBundle* bundle) {
  std::erase_if(open_, [bundle](const std::weak_ptr<AssetBundle>& w) {
    auto b = w.lock();
    // An expired pointer cannot be compared with bundle, so it is dropped too; that covers a
    // bundle whose last owner has already let go.
    return !b || b.get() == bundle;
  });
}

std::vector<AssetBundlePtr> BundleRegistry::OpenBundles() const {
  std::vector<AssetBundlePtr> out;
  for (const auto& w : open_) {
    if (auto b = w.lock(); b && b->IsOpen()) out.push_back(std::move(b));
  }
  return out;
}

std::shared_ptr<Object> BundleRegistry::Resolve(const std::string& path, AssetType type) {
  // The list owns its bundles, so each stays alive during the walk. The earliest added bundle that
  // yields the asset wins; one that has the path but not the type is passed over.
  for (const AssetBundlePtr& bundle : OpenBundles()) {
    if (!bundle->Contains(path)) continue;
    if (auto asset = bundle->LoadAsset(path, type)) return asset;
  }
  return nullptr;
}

void BundleRegistry::Queue(std::shared_ptr<AsyncOperation> op, std::function<void()> finish) {
  pending_.push_back({std::move(op), std::move(finish)});
}

void BundleRegistry::CompletePending() {
  // What a completion queues waits for the next frame.
  std::vector<Pending> due;
  due.swap(pending_);
  for (Pending& p : due) {
    // An operation finished early needs no second completion.
    if (p.op->IsDone()) continue;
    try {
      p.finish();
    } catch (...) {
      engine_.GetConsole().ReportException(std::current_exception(), "completing a bundle operation");
      // An operation whose completion threw must still end, or its waiters would never hear of it.
      if (!p.op->IsDone()) p.op->Fail("failed");
    }
  }
}

void BundleRegistry::KeepAlive(std::vector<std::shared_ptr<Object>> objects) {
  for (auto& o : objects) {
    if (o && !o->IsDestroyed()) kept_.push_back(std::move(o));
  }
}

std::size_t BundleRegistry::ReleaseUnused() {
  const std::size_t before = kept_.size();
  // A count of 1 means kept_ is the last owner.
  std::erase_if(kept_, [](const std::shared_ptr<Object>& o) { return o.use_count() == 1 || o->IsDestroyed(); });
  return before - kept_.size();
}

BundleRegistry& GetBundleRegistry(Engine& engine) {
  return engine.GetServices().GetOrCreate<BundleRegistry>(
      [&engine] { return std::make_unique<BundleRegistry>(engine); });
}

}  // namespace engine::assets
