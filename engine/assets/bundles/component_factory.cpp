#include "engine/assets/bundles/component_factory.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/fx/frame_animation_player.h"
#include "engine/render/camera.h"

namespace engine::assets {

namespace {
template <class T>
T Read(const nlohmann::json& json, const char* key, T fallback) {
  auto it = json.find(key);
  if (it == json.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const nlohmann::json::exception&) {
    return fallback;
  }
}
}  // namespace

float ComponentSettings::Float(const char* key, float fallback) const {
  return Read<float>(json_, key, fallback);
}
int ComponentSettings::Int(const char* key, int fallback) const {
  return Read<int>(json_, key, fallback);
}
bool ComponentSettings::Bool(const char* key, bool fallback) const {
  return Read<bool>(json_, key, fallback);
}
std::string ComponentSettings::String(const char* key, const std::string& fallback) const {
  return Read<std::string>(json_, key, fallback);
}

std::shared_ptr<Object> ComponentSettings::Asset(const char* key, AssetType type) const {
  auto it = json_.find(key);
  if (it == json_.end() || !it->is_object()) return nullptr;
  const std::string path = Read<std::string>(*it, "asset", "");
  std::shared_ptr<Object> found = path.empty() || !resolver_ ? nullptr : resolver_(path, type);
  if (!found) {
    owner_.GetEngine().GetConsole().Warning("asset reference '" + path + "' of '" + owner_.Name() +
                                            "' is not in an open bundle");
  }
  return found;
}

ComponentFactory::ComponentFactory() {
  Register<Camera>("Camera", [](Camera& camera, const ComponentSettings& s) {
    camera.SetOrthographic(s.Bool("orthographic", camera.IsOrthographic()));
    camera.SetOrthographicSize(s.Float("orthographicSize", camera.OrthographicSize()));
    camera.SetFieldOfView(s.Float("fieldOfView", camera.FieldOfView()));
    camera.SetNearClip(s.Float("near", camera.NearClip()));
    camera.SetFarClip(s.Float("far", camera.FarClip()));
  });
  Register<FrameAnimationPlayer>("FrameAnimationPlayer");
  Register<AudioSource>("AudioSource", [](AudioSource& source, const ComponentSettings& s) {
    source.SetLoop(s.Bool("loop", false));
    source.SetVolume(s.Float("volume", 1));
    if (auto clip = std::dynamic_pointer_cast<AudioClip>(s.Asset("clip", AssetType::kAudioClip))) {
      source.SetClip(std::move(clip));
    }
  });
}

ComponentFactory& ComponentFactory::Shared() {
  static ComponentFactory* shared = new ComponentFactory();
  return *shared;
}

void ComponentFactory::Register(const std::string& typeName, ComponentBuilder builder, ComponentFinder finder) {
  std::lock_guard lock(mutex_);
  builders_[typeName] = std::move(builder);
  if (finder) {
    finders_[typeName] = std::move(finder);
  } else {
    finders_.erase(typeName);
  }
}

Component* ComponentFactory::Find(const SceneObject& owner, const std::string& typeName) const {
  ComponentFinder finder;
  {
    std::lock_guard lock(mutex_);
    if (auto it = finders_.find(typeName); it != finders_.end()) finder = it->second;
  }
  return finder ? finder(owner) : nullptr;
}

Component* ComponentFactory::Ensure(SceneObject& owner, const std::string& typeName) const {
  if (Component* existing = Find(owner, typeName)) return existing;
  if (!IsRegistered(typeName)) return nullptr;
  return Build(owner, nlohmann::json{{"type", typeName}}, AssetResolver{});
}

bool ComponentFactory::IsRegistered(const std::string& typeName) const {
  std::lock_guard lock(mutex_);
  return builders_.count(typeName) != 0;
}

Component* ComponentFactory::Build(SceneObject& owner, const nlohmann::json& settings,
                                   const AssetResolver& resolver) const {
  const std::string type = Read<std::string>(settings, "type", "");
  ComponentBuilder builder;
  {
    std::lock_guard lock(mutex_);
    if (auto it = builders_.find(type); it != builders_.end()) builder = it->second;
  }
  if (!builder) {
    owner.GetEngine().GetConsole().Warning("unknown component type '" + type + "' on '" + owner.Name() +
                                           "' skipped");
    return nullptr;
  }
  return builder(owner, ComponentSettings(settings, resolver, owner));
}

}  // namespace engine::assets
