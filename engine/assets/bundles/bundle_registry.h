// Per-engine bundle state: the open bundles (for asset references and scenes), the asynchronous
// operations to complete at the next frame start, the assets left alive by bundles closed without
// destroying them, and the asset settings scripts may set (stored only: the headless engine streams
// nothing in the background).
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/bundles/asset_bundle.h"
#include "engine/core/loop.h"

namespace engine::assets {

struct AssetSettings {
  int backgroundPriority = 0;  // -1 below normal, 0 normal, 1 high
  int uploadBufferSize = 4;    // MB
  int uploadTimeSlice = 2;     // ms
  bool mipmapStreaming = false;
};

class BundleRegistry {
 public:
  explicit BundleRegistry(Engine& engine);
  ~BundleRegistry();

  void Add(const AssetBundlePtr& bundle);
  void Remove(const AssetBundle* bundle);
  std::vector<AssetBundlePtr> OpenBundles() const;
  // Over the open bundles, newest last; null when none holds the path.
  std::shared_ptr<Object> Resolve(const std::string& path, AssetType type);

  void Queue(std::shared_ptr<AsyncOperation> op, std::function<void()> finish);
  void KeepAlive(std::vector<std::shared_ptr<Object>> objects);
  // Lets go of the kept assets nothing else holds; how many were freed.
  std::size_t ReleaseUnused();

  AssetSettings& Settings() { return settings_; }

 private:
  void CompletePending();
  struct Pending {
    std::shared_ptr<AsyncOperation> op;
    std::function<void()> finish;
  };
  Engine& engine_;
  HookId hook_ = 0;
  std::vector<std::weak_ptr<AssetBundle>> open_;
  std::vector<Pending> pending_;
  std::vector<std::shared_ptr<Object>> kept_;
  AssetSettings settings_;
};

BundleRegistry& GetBundleRegistry(Engine& engine);

}  // namespace engine::assets
