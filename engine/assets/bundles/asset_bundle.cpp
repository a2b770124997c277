/*
 * Opens a bundle by parsing its table alone and decodes an entry's payload the first time
 * something asks for it. Make fills one Made slot per entry: handles refer to the objects, and
 * owned, at the same positions, holds a shared pointer, or null for dormant scene objects.
 * LoadAsset and LoadAllAssets read those slots through Live, which skips destroyed objects. The
 * async operations queue their Finish with the bundle registry and end in the same calls as the
 * direct ones. Unload closes the bundle and either destroys what it made or hands the owned
 * objects to the registry.
 */
#include "engine/assets/bundles/asset_bundle.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/bundles/bundle_registry.h"
#include "engine/assets/bundles/template_builder.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine::assets {

namespace {

using Json = nlohmann::json;

Json ParseJson(std::span<const std::uint8_t> payload) {
  return Json::parse(payload.begin(), payload.end());
}

std::string AsText(std::span<const std::uint8_t> payload) {
  return std::string(payload.begin(), payload.end());
}

std::uint32_t Le32(std::span<const std::uint8_t> p) {
  // Each byte is widened before its shift, because p[3] << 24 on a plain int could reach the sign
  // bit. The caller must have checked that four bytes exist.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

AssetResolver ResolverOf(Engine& engine) {
  return [&engine](const std::string& path, AssetType type) {
    return GetBundleRegistry(engine).Resolve(path, type);
  };
}

}  // namespace

AssetBundlePtr BundleOpenOperation::Finish() {
  // A repeated call must only return the stored result, because the first one moved bytes_ out.
  if (IsDone()) return bundle_;
  bundle_ = AssetBundle::Open(engine_, file_, std::move(bytes_));
  bytes_.clear();
  if (bundle_) {
    Complete();
  } else {
    Fail("open failed for '" + file_ + "'");
  }
  return bundle_;
}

std::shared_ptr<Object> AssetLoadOperation::Finish() {
  if (IsDone()) return asset_;
  // A bundle that is gone or unloaded by now leaves asset_ null. The operation still completes, so
  // failure shows as a null asset.
  if (auto bundle = bundle_.lock(); bundle && bundle->IsOpen()) asset_ = bundle->LoadAsset(path_, type_);
  Complete();
  return asset_;
}

AssetBundle::AssetBundle(Engine& engine, std::string file, std::vector<std::uint8_t> bytes,
                         std::vector<BundleEntry> entries)
    : engine_(engine), file_(std::move(file)), bytes_(std::move(bytes)), entries_(std::move(entries)) {
  made_.resize(entries_.size());
  // made_, entries_ and index_ share one numbering, so entries_ must keep its order.
  // ReadBundleTable refuses duplicate paths, so emplace drops none of its entries.
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].path, i);
}

AssetBundle::~AssetBundle() = default;

AssetBundlePtr AssetBundle::Open(Engine& engine, const std::string& file, std::vector<std::uint8_t> bytes) {
  std::vector<BundleEntry> entries;
  try {
    entries = ReadBundleTable(bytes);
  } catch (const BundleFormatError& e) {
    engine.GetConsole().Error("open failed for '" + file + "': " + e.what());
    return nullptr;
  }
  auto bundle = std::make_shared<AssetBundle>(engine, file, std::move(bytes), std::move(entries));
  GetBundleRegistry(engine).Add(bundle);
  // Kept out of the constructor because shared_from_this needs the shared pointer to exist
  // already.
  bundle->RegisterScenes();
  return bundle;
}

AssetBundlePtr AssetBundle::OpenFile(Engine& engine, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine.GetConsole().Error("open failed for '" + path + "': cannot read the file");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Open(engine, path, std::move(bytes));
}

std::shared_ptr<BundleOpenOperation> AssetBundle::OpenAsync(Engine& engine, const std::string& file,
                                                            std::vector<std::uint8_t> bytes) {
  auto op = std::make_shared<BundleOpenOperation>(engine, file, std::move(bytes));
  GetBundleRegistry(engine).Queue(op, [op] { op->Finish(); });
  return op;
}

void AssetBundle::RegisterScenes() {
  // Weak, so the scene callbacks do not keep the bundle alive; once it is gone, running one adds
  // nothing.
  std::weak_ptr<AssetBundle> self = shared_from_this();
  for (const BundleEntry& e : entries_) {
    if (e.kind != AssetKind::kScene) continue;
    scenes_.push_back(e.name);
    engine_.GetScenes().Register(e.name, [self, path = e.path](Scene&) {
      auto bundle = self.lock();
      if (!bundle) return;
      auto scene = std::dynamic_pointer_cast<SceneAsset>(bundle->LoadAsset(path, AssetType::kScene));
      if (!scene) throw std::runtime_error("scene asset '" + path + "' cannot be read");
      std::vector<const SceneObject*> roots;
      for (const Handle<SceneObject>& root : scene->Roots()) {
        if (SceneObject* r = root.Get()) roots.push_back(r);
      }
      // Together, so that a reference from one root into another lands on the copy.
      if (!roots.empty()) SceneObject::CloneTogether(roots);
    });
  }
}

std::vector<std::string> AssetBundle::SceneNames() const {
  return scenes_;
}

// Objects are added in the order LoadAsset later searches them. A throw may leave made half
// filled; Make then destroys what it holds and keeps none of it.
void AssetBundle::Decode(const BundleEntry& e, std::span<const std::uint8_t> payload, Made& made) {
  auto own = [&made](std::shared_ptr<Object> o) {
    made.handles.emplace_back(o.get());
    made.owned.push_back(std::move(o));
  };
  auto dormant = [&made](SceneObject* o) {
    made.handles.emplace_back(o);
    // The null keeps owned level with handles and tells Live and Unload that there is no shared
    // pointer here.
    made.owned.push_back(nullptr);
  };
  switch (e.kind) {
    case AssetKind::kTexture: {
      auto texture = Texture::Decode(payload, e.name);
      auto sprite = Sprite::Whole(texture);
      sprite->SetName(e.name);
      own(texture);
      own(sprite);
      break;
    }
    case AssetKind::kAtlas: {
      // The payload is a 32-bit JSON size, the JSON and the encoded image. With 1000 bytes and a
      // size of 200, the JSON fills bytes 4 to 203 and the image starts at 204; a size above 996
      // is refused.
      if (payload.size() < 4) throw std::runtime_error("atlas without its rectangles");
      const std::uint32_t jsonSize = Le32(payload);
      if (jsonSize > payload.size() - 4) throw std::runtime_error("atlas rectangles run past the payload");
      const Json rects = ParseJson(payload.subspan(4, jsonSize));
      auto texture = Texture::Decode(payload.subspan(4 + jsonSize), e.name);
      own(texture);
      for (const Json& r : rects) {
        PixelRect rect{r.at("x").get<float>(), r.at("y").get<float>(), r.at("w").get<float>(),
                       r.at("h").get<float>()};
        Vector2 pivot{0.5f, 0.5f};
        // A pivot that is absent or not a two-element array keeps the centre, whereas a missing x,
        // y, w, h or name throws and fails the whole atlas.
        if (auto p = r.find("pivot"); p != r.end() && p->is_array() && p->size() == 2) {
          pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
        }
        auto sprite = Sprite::Create(texture, rect, pivot);
        sprite->SetName(r.at("name").get<std::string>());
        own(sprite);
      }
      break;
    }
    case AssetKind::kText: own(std::make_shared<TextAsset>(e.name, AsText(payload))); break;
    case AssetKind::kAudioClip: {
      const Json j = ParseJson(payload);
      own(std::make_shared<AudioClip>(e.name, j.value("length", 0.0f), j.value("channels", 2),
                                      j.value("frequency", 44100)));
      break;
    }
    case AssetKind::kVideoClip: {
      const Json j = ParseJson(payload);
      own(std::make_shared<VideoClip>(e.name, j.value("url", std::string()), j.value("length", 0.0)));
      break;
    }
    case AssetKind::kAnimationClip: {
      const Json j = ParseJson(payload);
      auto clip = std::make_shared<AnimationClip>(e.name, j.value("length", 1.0f), j.value("loop", false));
      if (auto events = j.find("events"); events != j.end() && events->is_array()) {
        for (const Json& ev : *events) {
          clip->AddEvent({ev.value("time", 0.0f), ev.value("function", std::string("OnEvent")),
                          ev.value("parameter", std::string())});
        }
      }
      own(std::make_shared<AnimationClipAsset>(std::move(clip)));
      break;
    }
    case AssetKind::kMaterial: {
      const Json j = ParseJson(payload);
      std::map<std::string, float> floats;
      if (auto f = j.find("floats"); f != j.end() && f->is_object()) {
        for (const auto& [key, value] : f->items()) floats[key] = value.get<float>();
      }
      own(std::make_shared<Material>(e.name, j.value("shader", std::string()), std::move(floats)));
      break;
    }
    case AssetKind::kShader: {
      const Json j = ParseJson(payload);
      own(std::make_shared<Shader>(j.value("name", e.name)));
      break;
    }
    case AssetKind::kShaderVariants: {
      const Json j = ParseJson(payload);
      own(std::make_shared<ShaderVariantCollection>(e.name,
                                                    j.value("shaders", std::vector<std::string>{}),
                                                    j.value("variants", -1)));
      break;
    }
    case AssetKind::kTemplate:
      dormant(BuildTemplate(engine_, ParseJson(payload), ResolverOf(engine_), e.path));
      break;
    case AssetKind::kScene: {
      const Json j = ParseJson(payload);
      auto scene = std::make_shared<SceneAsset>(e.name);
      for (SceneObject* root : BuildSceneRoots(engine_, j.at("objects"), ResolverOf(engine_), e.path)) {
        scene->Roots().emplace_back(root);
      }
      // Listing the roots beside the scene lets Unload reach and destroy them too.
      for (auto& r : scene->Roots()) dormant(r.Get());
      own(scene);
      break;
    }
    case AssetKind::kRecord: {
      const Json j = ParseJson(payload);
      own(std::make_shared<RecordAsset>(e.name, j.at("type").get<std::string>(), AsText(payload)));
      break;
    }
  }
}

void AssetBundle::Make(std::size_t index) {
  Made& made = made_[index];
  if (made.done) return;
  // Set before decoding, so a damaged entry is reported once and not retried, and a reference that
  // leads back here while decoding finds an empty slot instead of recursing.
  made.done = true;
  const BundleEntry& e = entries_[index];
  const std::span<const std::uint8_t> payload = PayloadOf(bytes_, e);
  if (Crc32(payload) != e.crc) {
    engine_.GetConsole().Error("LoadAsset failed for '" + e.path + "': damaged payload");
    return;
  }
  // Decoding into a separate slot leaves made empty but done if Decode throws.
  Made fresh;
  fresh.done = true;
  try {
    Decode(e, payload, fresh);
  } catch (const std::exception& error) {
    // Dormant objects have no shared pointer, so dropping fresh alone would leave them behind.
    for (auto& h : fresh.handles) Object::DestroyImmediate(h.Get());
    engine_.GetConsole().Error("LoadAsset failed for '" + e.path + "': " + error.what());
    return;
  }
  made = std::move(fresh);
}

std::vector<std::shared_ptr<Object>> AssetBundle::Live(std::size_t index) {
  std::vector<std::shared_ptr<Object>> out;
  Made& made = made_[index];
  for (std::size_t i = 0; i < made.handles.size(); ++i) {
    Object* o = made.handles[i].Get();
    if (!o) continue;
    // An aliasing pointer with no owner: it points at the dormant object without keeping it alive,
    // so it must not be used once that object is destroyed.
    out.push_back(made.owned[i] ? made.owned[i] : std::shared_ptr<Object>(std::shared_ptr<void>(), o));
  }
  return out;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& path, AssetType type) {
  if (!open_) return nullptr;
  auto it = index_.find(path);
  if (it == index_.end()) return nullptr;
  Make(it->second);
  for (auto& o : Live(it->second)) {
    // A scene's dormant roots are its parts, not the asset a template load asks for.
    if (entries_[it->second].kind == AssetKind::kScene && type == AssetType::kTemplate) continue;
    // Where several objects match, the one decoded first is returned.
    if (Matches(*o, type)) return o;
  }
  return nullptr;
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets() {
  std::vector<std::shared_ptr<Object>> out;
  if (!open_) return out;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Make(i);
    for (auto& o : Live(i)) {
      if (entries_[i].kind == AssetKind::kScene && dynamic_cast<SceneObject*>(o.get())) continue;
      out.push_back(std::move(o));
    }
  }
  return out;
}

std::shared_ptr<AssetLoadOperation> AssetBundle::LoadAssetAsync(const std::string& path, AssetType type) {
  // Takes a weak reference, so a queued load does not keep the bundle alive.
  auto op = std::make_shared<AssetLoadOperation>(weak_from_this(), path, type);
  GetBundleRegistry(engine_).Queue(op, [op] { op->Finish(); });
  return op;
}

void AssetBundle::Unload(bool destroyTaken) {
  if (!open_) return;
  // Closed first, so a load or a second Unload made during the teardown returns at once.
  open_ = false;
  for (const std::string& name : scenes_) engine_.GetScenes().Unregister(name);
  GetBundleRegistry(engine_).Remove(this);
  std::vector<std::shared_ptr<Object>> survivors;
  for (Made& made : made_) {
    for (std::size_t i = 0; i < made.handles.size(); ++i) {
      if (destroyTaken) {
        if (Object* o = made.handles[i].Get()) Object::DestroyImmediate(o);
      } else if (made.owned[i]) {
        // Dormant objects have no shared pointer to pass on; without destroyTaken they are not
        // destroyed here, and only the handle goes.
        survivors.push_back(std::move(made.owned[i]));
      }
    }
    made = Made{};
    // bytes_ is emptied below, so Make must not slice a payload again; done stops it.
    made.done = true;
  }
  // Without this, objects whose last owner was the bundle would die when survivors goes out of
  // scope.
  if (!survivors.empty()) GetBundleRegistry(engine_).KeepAlive(std::move(survivors));
  bytes_.clear();
  bytes_.shrink_to_fit();
  ReleaseId();
}

}  // namespace engine::assets
