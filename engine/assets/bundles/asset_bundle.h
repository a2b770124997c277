// A bundle: an opened bundle file whose assets are made on first load and remembered, so that closing
// the bundle can destroy what it handed out (or leave it to whoever uses it).
//
// Opening checks the file's frame (bundle_format.h) and refuses a bad file with the console error
// "open failed for '<file>': <reason>". An open bundle registers its scenes with the engine by name and
// takes part in resolving the asset references of templates and scenes; closing it unregisters both.
// Asynchronous opens and loads complete at the start of the next frame; an open in flight can be
// completed at once (Finish) and yields the very bundle the operation reports later. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/core/async_operation.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {
class Engine;
}

namespace engine::assets {

class AssetBundle;
using AssetBundlePtr = std::shared_ptr<AssetBundle>;

class BundleOpenOperation : public AsyncOperation {
 public:
  BundleOpenOperation(Engine& engine, std::string file, std::vector<std::uint8_t> bytes)
      : engine_(engine), file_(std::move(file)), bytes_(std::move(bytes)) {}
  // Opens now when still in flight; the bundle (null when the file was refused).
  AssetBundlePtr Finish();
  // The result once done (null before).
  const AssetBundlePtr& Bundle() const { return bundle_; }

 private:
  Engine& engine_;
  std::string file_;
  std::vector<std::uint8_t> bytes_;
  AssetBundlePtr bundle_;
};

class AssetLoadOperation : public AsyncOperation {
 public:
  AssetLoadOperation(std::weak_ptr<AssetBundle> bundle, std::string path, AssetType type)
      : bundle_(std::move(bundle)), path_(std::move(path)), type_(type) {}
  std::shared_ptr<Object> Finish();
  // The asset once done; null when the bundle had none or was closed meanwhile.
  const std::shared_ptr<Object>& Asset() const { return asset_; }

 private:
  std::weak_ptr<AssetBundle> bundle_;
  std::string path_;
  AssetType type_;
  std::shared_ptr<Object> asset_;
};

class AssetBundle : public Object, public std::enable_shared_from_this<AssetBundle> {
 public:
  // Null (with the console error) for a file that is not a well-formed bundle.
  static AssetBundlePtr Open(Engine& engine, const std::string& file, std::vector<std::uint8_t> bytes);
  static AssetBundlePtr OpenFile(Engine& engine, const std::string& path);
  static std::shared_ptr<BundleOpenOperation> OpenAsync(Engine& engine, const std::string& file,
                                                        std::vector<std::uint8_t> bytes);

  ~AssetBundle() override;

  const std::string& FileName() const { return file_; }
  std::string DebugName() const override { return "bundle '" + file_ + "'"; }
  const std::vector<BundleEntry>& Entries() const { return entries_; }
  bool Contains(const std::string& path) const { return index_.count(path) != 0; }
  bool IsOpen() const { return open_; }

  // The first asset of `path` that is of `type` (null when there is none, the payload is damaged or the
  // bundle is closed). Scene objects come back as templates: dormant, to be cloned.
  std::shared_ptr<Object> LoadAsset(const std::string& path, AssetType type);
  // Every asset of every entry, in table order.
  std::vector<std::shared_ptr<Object>> LoadAllAssets();
  std::shared_ptr<AssetLoadOperation> LoadAssetAsync(const std::string& path, AssetType type);

  // Closes the bundle: its scenes are unregistered and, with `destroyTaken`, every asset it handed out is
  // destroyed; without, they live on until nothing holds them. Safe to call twice.
  void Unload(bool destroyTaken);

  // The scene names this bundle registers.
  std::vector<std::string> SceneNames() const;

  // Private use: build with Open.
  AssetBundle(Engine& engine, std::string file, std::vector<std::uint8_t> bytes,
              std::vector<BundleEntry> entries);

 private:
  // What one entry gave. Scene objects belong to the dormant scene, so only their handles are kept;
  // `owned` holds the others (null in the slots of scene objects).
  struct Made {
    bool done = false;
    std::vector<std::shared_ptr<Object>> owned;
    std::vector<Handle<Object>> handles;
  };
  void Make(std::size_t index);
  // The live assets of one entry, scene objects as non-owning pointers.
  std::vector<std::shared_ptr<Object>> Live(std::size_t index);
  void Decode(const BundleEntry& entry, std::span<const std::uint8_t> payload, Made& made);
  void RegisterScenes();

  Engine& engine_;
  std::string file_;
  std::vector<std::uint8_t> bytes_;
  std::vector<BundleEntry> entries_;
  std::map<std::string, std::size_t> index_;
  std::vector<Made> made_;
  std::vector<std::string> scenes_;
  bool open_ = true;
};

}  // namespace engine::assets
