// Builds components from saved settings by registered type name, for templates and scenes read from
// bundles. Each room (and the framework) registers the types it offers; an unknown name is a console
// warning and the component is skipped, so a template saved by a newer build still loads.
//
// A setting's key is the script property name of the component; a value that does not fit, or a key the
// type does not read, is a console warning naming the tree, the object and the key, and the rest of the
// tree is still built: one bad setting must not lose a whole screen.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine::assets {

// Finds an asset by full path ("Assets/Res/...") and type over the open bundles; null when none has it.
using AssetResolver = std::function<std::shared_ptr<Object>(const std::string& path, AssetType type)>;

// One build of a tree (a template, or every root of a scene): where it came from, for warnings; how its
// assets are found; and the settings that name another object of the tree ({"ref": "Child/Grandchild"}),
// applied only once every object and component exists, so a setting may name an object built after it.
class TreeBuild {
 public:
  TreeBuild(std::string source, AssetResolver resolver) : source_(std::move(source)), resolver_(std::move(resolver)) {}

  const std::string& Source() const { return source_; }
  const AssetResolver& Resolver() const { return resolver_; }

  struct Pending {
    Handle<SceneObject> from;
    std::string path, key, type;
    std::function<void(SceneObject&)> apply;
  };
  void Defer(Pending pending) { pending_.push_back(std::move(pending)); }
  // The second phase. A path is looked up from the root of the referring object's own tree ("" is that
  // root); in a scene, a path not found there may start with the name of another root of the scene.
  void ResolveReferences(const std::vector<SceneObject*>& roots);

 private:
  std::string source_;
  AssetResolver resolver_;
  std::vector<Pending> pending_;
};

// An enum's script names and values, for ComponentSettings::Enum.
template <class E>
using EnumNames = std::initializer_list<std::pair<const char*, E>>;

// One component's saved settings: a JSON object whose "type" names the component.
class ComponentSettings {
 public:
  ComponentSettings(const nlohmann::json& json, SceneObject& owner, TreeBuild& build)
      : json_(json), owner_(owner), build_(build) {}

  bool Has(const char* key) const;
  float Float(const char* key, float fallback) const { return Get<float>(key).value_or(fallback); }
  int Int(const char* key, int fallback) const { return Get<int>(key).value_or(fallback); }
  bool Bool(const char* key, bool fallback) const { return Get<bool>(key).value_or(fallback); }
  std::string String(const char* key, const std::string& fallback = {}) const {
    return Get<std::string>(key).value_or(fallback);
  }

  // The value of `key` as a V (float, int, bool, std::string, Vector2, Vector3 from arrays, Color from
  // [r, g, b, a] or [r, g, b], std::vector<float>, std::vector<std::string>); absent is nullopt, a value of another shape is nullopt with a warning.
  template <class V>
  std::optional<V> Get(const char* key) const;
  // An enum saved by its script name (or the number a script would pass).
  template <class E>
  std::optional<E> Enum(const char* key, EnumNames<E> names) const {
    std::vector<std::pair<const char*, int>> table;
    for (const auto& [name, value] : names) table.emplace_back(name, static_cast<int>(value));
    const std::optional<int> v = EnumValue(key, table);
    return v ? std::optional<E>(static_cast<E>(*v)) : std::nullopt;
  }

  // Reads `key` as a V and hands it to `set` on `target` when present and well-formed; a setter that
  // refuses the value (std::exception) is a warning too.
  template <class V, class T, class C, class Arg>
  void Apply(const char* key, T& target, void (C::*set)(Arg)) const {
    if (auto v = Get<V>(key)) Guarded(key, [&] { (target.*set)(*v); });
  }
  template <class V, class F>
  void With(const char* key, F&& use) const {
    if (auto v = Get<V>(key)) Guarded(key, [&] { use(*v); });
  }

  // A reference saved as {"asset": "Assets/Res/..."}: the asset when an open bundle holds it, else null
  // with a console warning. Absent keys are null without a warning.
  std::shared_ptr<Object> Asset(const char* key, AssetType type) const;
  template <class T>
  std::shared_ptr<T> AssetAs(const char* key, AssetType type) const {
    return std::dynamic_pointer_cast<T>(Asset(key, type));
  }
  // A list of asset references; entries that are not found are left out (each with its warning).
  std::vector<std::shared_ptr<Object>> Assets(const char* key, AssetType type) const;

  // Another object of the same tree, saved as {"ref": "Child/Grandchild"}: `set` is called with its
  // component T once the whole tree is built (not at all, with a warning, when the path names nothing or
  // an object without a T). `set` may throw std::exception to refuse the object (a warning).
  template <class T>
  void Ref(const char* key, std::function<void(T&)> set) const {
    // Runs after these settings are gone: what goes wrong is thrown, and the tree's build warns.
    RefObject(key, [set = std::move(set)](SceneObject& target) {
      T* c = target.GetComponent<T>();
      if (!c) throw std::invalid_argument("'" + target.Name() + "' has no component of the kind the setting needs");
      set(*c);
    });
  }
  // The same for a setter of the component being built; skipped if that component is gone by then.
  template <class T, class C, class Arg>
  void Ref(const char* key, C& component, void (C::*set)(Arg)) const {
    Ref<T>(key, std::function<void(T&)>([h = Handle<C>(&component), set](T& t) {
      if (C* c = h.Get()) (c->*set)(&t);
    }));
  }
  void RefObject(const char* key, std::function<void(SceneObject&)> apply) const;

  // The raw settings, for a builder that reads them itself (its keys are then not checked).
  const nlohmann::json& Json() const {
    raw_ = true;
    return json_;
  }
  // A warning about `key`, naming the tree, the object and the component type.
  void Warn(const std::string& key, const std::string& reason) const;
  // Warnings for the keys nobody read (after the builder ran).
  void WarnUnread() const;

  SceneObject& Owner() const { return owner_; }
  TreeBuild& Build() const { return build_; }

 private:
  const nlohmann::json* Find(const char* key) const;
  std::optional<int> EnumValue(const char* key, const std::vector<std::pair<const char*, int>>& table) const;
  std::shared_ptr<Object> AssetFrom(const nlohmann::json& value, const std::string& key, AssetType type) const;
  template <class F>
  void Guarded(const char* key, F&& f) const {
    try {
      f();
    } catch (const std::exception& e) {
      Warn(key, e.what());
    }
  }

  const nlohmann::json& json_;
  SceneObject& owner_;
  TreeBuild& build_;
  mutable std::set<std::string> read_;
  mutable bool raw_ = false;
};

// Where an object sits in its tree, for warnings: "Login/Panel/Title".
std::string TreePath(const SceneObject& obj);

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
    RegisterTyped<T>(typeName, std::move(apply), false);
  }
  // The same, but an object that already has a T (one a graphic added for itself, say) gets the settings
  // applied to that one instead of a second T.
  template <class T>
  void RegisterShared(const std::string& typeName, std::function<void(T&, const ComponentSettings&)> apply) {
    RegisterTyped<T>(typeName, std::move(apply), true);
  }
  bool IsRegistered(const std::string& typeName) const;

  // Lets a lower layer reach a component type that a layer above it offers, by name: the object's first
  // component of that type, or null (also for a type nobody registered).
  Component* Find(const SceneObject& owner, const std::string& typeName) const;
  // The existing component of that type, else a new one with default settings; null for an unknown type
  // (without the unknown-type warning: the caller asks whether the type is offered at all).
  Component* Ensure(SceneObject& owner, const std::string& typeName) const;

  // Adds the component named by settings["type"]; null (with the warning) for an unknown type. References
  // to other objects wait in `build` for its second phase.
  Component* Build(SceneObject& owner, const nlohmann::json& settings, TreeBuild& build) const;
  // One component on its own: its references are resolved at once, from the owner's root.
  Component* Build(SceneObject& owner, const nlohmann::json& settings, const AssetResolver& resolver) const;

 private:
  ComponentFactory();
  template <class T>
  void RegisterTyped(const std::string& typeName, std::function<void(T&, const ComponentSettings&)> apply,
                     bool reuseExisting) {
    Register(
        typeName,
        [apply = std::move(apply), reuseExisting](SceneObject& owner,
                                                  const ComponentSettings& settings) -> Component* {
          T* component = reuseExisting ? owner.GetComponent<T>() : nullptr;
          if (!component) component = owner.AddComponent<T>();
          if (apply) apply(*component, settings);
          return component;
        },
        [](const SceneObject& owner) -> Component* { return owner.GetComponent<T>(); });
  }
  mutable std::mutex mutex_;
  std::map<std::string, ComponentBuilder> builders_;
  std::map<std::string, ComponentFinder> finders_;
};

}  // namespace engine::assets
