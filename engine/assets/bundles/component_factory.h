// Builds components from saved settings by registered type name, for templates and scenes read from
// bundles. Each room (and the framework) registers the types it offers; an unknown name is a console
// warning and the component is skipped, so a template saved by a newer build still loads.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace engine::assets {

// Finds an asset by full path ("Assets/Res/...") and type over the open bundles; null when none has it.
using AssetResolver = std::function<std::shared_ptr<Object>(const std::string& path, AssetType type)>;

// One component's saved settings: a JSON object whose "type" names the component.
class ComponentSettings {
 public:
  ComponentSettings(const nlohmann::json& json, const AssetResolver& resolver, SceneObject& owner)
      : json_(json), resolver_(resolver), owner_(owner) {}

  bool Has(const char* key) const { return json_.contains(key); }
  float Float(const char* key, float fallback) const;
  int Int(const char* key, int fallback) const;
  bool Bool(const char* key, bool fallback) const;
  std::string String(const char* key, const std::string& fallback = {}) const;
  // A reference saved as {"asset": "Assets/Res/..."}: the asset when an open bundle holds it, else null
  // with a console warning. Absent keys are null without a warning.
  std::shared_ptr<Object> Asset(const char* key, AssetType type) const;

  const nlohmann::json& Json() const { return json_; }

 private:
  const nlohmann::json& json_;
  const AssetResolver& resolver_;
  SceneObject& owner_;
};

using ComponentBuilder = std::function<Component*(SceneObject& owner, const ComponentSettings& settings)>;
// The first component of a registered type on an object, or null.
using ComponentFinder = std::function<Component*(const SceneObject& owner)>;

class ComponentFactory {
 public:
  // The process's factory, with the engine's own types registered.
  static ComponentFactory& Shared();

  // Replaces an earlier builder of the same name. Without a finder, Find and Ensure never see an
  // existing component of the type.
  void Register(const std::string& typeName, ComponentBuilder builder, ComponentFinder finder = {});
  // A builder that adds T and lets `apply` copy the settings into it.
  template <class T>
  void Register(const std::string& typeName, std::function<void(T&, const ComponentSettings&)> apply = {}) {
    Register(
        typeName,
        [apply](SceneObject& owner, const ComponentSettings& settings) -> Component* {
          T* component = owner.AddComponent<T>();
          if (apply) apply(*component, settings);
          return component;
        },
        [](const SceneObject& owner) -> Component* { return owner.GetComponent<T>(); });
  }
  bool IsRegistered(const std::string& typeName) const;

  // Lets a lower layer reach a component type that a layer above it offers, by name: the object's first
  // component of that type, or null (also for a type nobody registered).
  Component* Find(const SceneObject& owner, const std::string& typeName) const;
  // The existing component of that type, else a new one with default settings; null for an unknown type
  // (without the unknown-type warning: the caller asks whether the type is offered at all).
  Component* Ensure(SceneObject& owner, const std::string& typeName) const;

  // Adds the component named by settings["type"]; null (with the warning) for an unknown type.
  Component* Build(SceneObject& owner, const nlohmann::json& settings, const AssetResolver& resolver) const;

 private:
  ComponentFactory();
  mutable std::mutex mutex_;
  std::map<std::string, ComponentBuilder> builders_;
  std::map<std::string, ComponentFinder> finders_;
};

}  // namespace engine::assets
