/*
 * Turns saved JSON settings into components. ComponentFactory finds the builder registered for the
 * "type" and runs it with a ComponentSettings, which converts values, notes which keys were read
 * and turns bad ones into console warnings. References to other objects are not followed at that
 * point: they queue in the TreeBuild, and ResolveReferences applies them once the caller has built
 * the whole tree. The factory's tables are guarded by a mutex, held only while they are looked up
 * or changed.
 */
#include "engine/assets/bundles/component_factory.h"

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/fx/frame_animation_player.h"
#include "engine/render/camera.h"

namespace engine::assets {

namespace {
using JsonValue = nlohmann::json;

// What each kind of value must look like; false leaves `out` alone.
bool Convert(const JsonValue& j, float& out) {
  if (!j.is_number()) return false;
  out = j.get<float>();
  // A number too large for a float, such as 1e39, comes out infinite and is refused.
  return std::isfinite(out);
}
bool Convert(const JsonValue& j, int& out) {
  if (j.is_number_integer()) return out = j.get<int>(), true;
  if (!j.is_number_float()) return false;
  const double d = j.get<double>();
  // A float is accepted only when it is whole: 3.0 gives 3, 3.5 is refused. The bound of 2e9 keeps
  // the cast below within the range of a 32-bit int.
  if (d != std::floor(d) || std::abs(d) > 2e9) return false;
  out = static_cast<int>(d);
  return true;
}
bool Convert(const JsonValue& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
bool Convert(const JsonValue& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool Numbers(const JsonValue& j, std::size_t min, std::size_t max, float* out) {
  // The size is checked before anything is written, because out has room for max floats only. With
  // fewer than max entries the rest of out keeps what the caller put there.
  if (!j.is_array() || j.size() < min || j.size() > max) return false;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!Convert(j[i], out[i])) return false;
  }
  return true;
}
bool Convert(const JsonValue& j, Vector2& out) {
  float v[2];
  if (!Numbers(j, 2, 2, v)) return false;
  out = {v[0], v[1]};
  return true;
}
bool Convert(const JsonValue& j, Vector3& out) {
  float v[3];
  if (!Numbers(j, 3, 3, v)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}
bool Convert(const JsonValue& j, Color& out) {
  // Alpha starts at 1, so [1, 0, 0] gives the opaque colour (1, 0, 0, 1).
  float v[4] = {0, 0, 0, 1};
  if (!Numbers(j, 3, 4, v)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// A list of numbers or of strings, each entry as its own kind must look.
template <class E>
bool Convert(const JsonValue& j, std::vector<E>& out) {
  if (!j.is_array()) return false;
  // Filled on the side, so one bad entry refuses the whole list and leaves out as it was.
  std::vector<E> v(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!Convert(j[i], v[i])) return false;
  }
  out = std::move(v);
  return true;
}

// There is no general definition: a new V for ComponentSettings::Get needs a Convert overload, a
// wording here and an instantiation next to those of Get.
template <class V>
const char* Expected();
template <> const char* Expected<float>() { return "a number"; }
template <> const char* Expected<int>() { return "a whole number"; }
template <> const char* Expected<bool>() { return "true or false"; }
template <> const char* Expected<std::string>() { return "a string"; }
template <> const char* Expected<Vector2>() { return "an array [x, y]"; }
template <> const char* Expected<Vector3>() { return "an array [x, y, z]"; }
template <> const char* Expected<Color>() { return "a colour [r, g, b, a]"; }
template <> const char* Expected<std::vector<float>>() { return "an array of numbers"; }
template <> const char* Expected<std::vector<std::string>>() { return "an array of strings"; }

// Where a warning about a setting points: "(setting 'color' of Image on 'Login/Title' in
// 'Assets/Res/UI/Login.prefab')".
std::string Where(const std::string& key, const std::string& type, const SceneObject& owner, const std::string& source) {
  std::string s = " (setting '" + key + "' of " + type + " on '" + TreePath(owner) + "'";
  if (!source.empty()) s += " in '" + source + "'";
  return s + ")";
}
std::string Where(const std::string& key, const JsonValue& settings, const SceneObject& owner, const TreeBuild& build) {
  // value() throws on JSON that is not an object, so such settings are reported with an empty
  // type.
  return Where(key, settings.is_object() ? settings.value("type", std::string()) : std::string(), owner,
               build.Source());
}

Console& ConsoleOf(const SceneObject& obj) {
  return obj.GetEngine().GetConsole();
}
}  // namespace

std::string TreePath(const SceneObject& obj) {
  std::string path = obj.Name();
  // Walks up and puts each parent in front: "Title", then "Panel/Title", then "Login/Panel/Title".
  for (const Transform* t = obj.GetTransform().Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
  return path;
}

void TreeBuild::ResolveReferences(const std::vector<SceneObject*>& roots) {
  // Taken first: an applied setting that builds more must not invalidate this walk.
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) {
    SceneObject* from = p.from.Get();
    // The referring object may have been destroyed since it was queued; its reference is then
    // dropped without a warning.
    if (!from) continue;
    Transform& own = from->GetTransform().Root();
    const Transform* target = p.path.empty() ? &own : own.Find(p.path);
    if (!target) {
      // A scene's path may start at another of its roots.
      const std::string first = p.path.substr(0, p.path.find('/'));
      // "Hud/Score/Text" splits into "Hud" and "Score/Text"; a plain "Hud" leaves rest empty and
      // means the root itself.
      const std::string rest = first.size() < p.path.size() ? p.path.substr(first.size() + 1) : std::string();
      for (SceneObject* root : roots) {
        // The referring object's own tree has been searched already. Roots may share a name, so
        // the walk goes on until one of them holds the rest of the path.
        if (!root || &root->GetTransform() == &own || root->Name() != first) continue;
        target = rest.empty() ? &root->GetTransform() : root->GetTransform().Find(rest);
        if (target) break;
      }
    }
    if (!target) {
      ConsoleOf(*from).Warning("reference '" + p.path + "' names no object of the tree" +
                               Where(p.key, p.type, *from, source_));
      continue;
    }
    try {
      // Setters may refuse the target by throwing, and Ref throws when it lacks the needed
      // component. Catching inside the loop keeps one bad reference from stopping those after it.
      p.apply(target->Owner());
    } catch (const std::exception& e) {
      ConsoleOf(*from).Warning("bad setting skipped: " + std::string(e.what()) + Where(p.key, p.type, *from, source_));
    }
  }
}

bool ComponentSettings::Has(const char* key) const {
  // Asking for a key counts as reading it, so WarnUnread stays quiet about a key that was only
  // tested.
  read_.insert(key);
  return json_.contains(key);
}

const nlohmann::json* ComponentSettings::Find(const char* key) const {
  read_.insert(key);
  auto it = json_.find(key);
  // The pointer leads into the caller's JSON and is good only as long as that lives.
  return it == json_.end() ? nullptr : &*it;
}

template <class V>
std::optional<V> ComponentSettings::Get(const char* key) const {
  const JsonValue* j = Find(key);
  if (!j) return std::nullopt;
  V v{};
  if (Convert(*j, v)) return v;
  Warn(key, std::string("not ") + Expected<V>() + ": " + j->dump());
  return std::nullopt;
}
// The body of Get is in this source file, so other files can use it only for the types
// instantiated here.
template std::optional<float> ComponentSettings::Get<float>(const char*) const;
template std::optional<int> ComponentSettings::Get<int>(const char*) const;
template std::optional<bool> ComponentSettings::Get<bool>(const char*) const;
template std::optional<std::string> ComponentSettings::Get<std::string>(const char*) const;
template std::optional<Vector2> ComponentSettings::Get<Vector2>(const char*) const;
template std::optional<Vector3> ComponentSettings::Get<Vector3>(const char*) const;
template std::optional<Color> ComponentSettings::Get<Color>(const char*) const;
template std::optional<std::vector<float>> ComponentSettings::Get<std::vector<float>>(const char*) const;
template std::optional<std::vector<std::string>> ComponentSettings::Get<std::vector<std::string>>(const char*) const;

std::optional<int> ComponentSettings::EnumValue(const char* key,
                                                const std::vector<std::pair<const char*, int>>& table) const {
  const JsonValue* j = Find(key);
  if (!j) return std::nullopt;
  for (const auto& [name, value] : table) {
    // Names must match exactly, and a number must be one of the table's values. With {"Left", 0}
    // and {"Right", 1}, both "Right" and 1 give 1, while "right", 2 and 1.0 are warned about.
    if ((j->is_string() && j->get<std::string>() == name) || (j->is_number_integer() && j->get<int>() == value)) {
      return value;
    }
  }
  std::string names;
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.first);
  Warn(key, "not one of " + names + ": " + j->dump());
  return std::nullopt;
}

std::shared_ptr<Object> ComponentSettings::AssetFrom(const nlohmann::json& value, const std::string& key,
                                                     AssetType type) const {
  // The object must hold "asset" and nothing else; an extra key makes it malformed.
  auto path = value.is_object() && value.size() == 1 ? value.find("asset") : value.end();
  if (path == value.end() || !path->is_string()) {
    Warn(key, "not an asset reference {\"asset\": \"Assets/Res/...\"}: " + value.dump());
    return nullptr;
  }
  const std::string name = path->get<std::string>();
  const AssetResolver& resolver = build_.Resolver();
  // Calling an empty resolver would throw, so having none, as when Ensure builds a component,
  // counts as not found.
  std::shared_ptr<Object> found = name.empty() || !resolver ? nullptr : resolver(name, type);
  if (!found) {
    ConsoleOf(owner_).Warning("asset reference '" + name + "' of '" + owner_.Name() + "' is not in an open bundle" +
                              Where(key, json_, owner_, build_));
  }
  return found;
}

std::shared_ptr<Object> ComponentSettings::Asset(const char* key, AssetType type) const {
  const JsonValue* j = Find(key);
  return j ? AssetFrom(*j, key, type) : nullptr;
}

std::vector<std::shared_ptr<Object>> ComponentSettings::Assets(const char* key, AssetType type) const {
  std::vector<std::shared_ptr<Object>> out;
  const JsonValue* j = Find(key);
  if (!j) return out;
  if (!j->is_array()) {
    Warn(key, "not a list of asset references: " + j->dump());
    return out;
  }
  for (const JsonValue& entry : *j) {
    // Missing entries leave no gap: of three references whose second is not found, the result
    // holds two, so positions need not match the saved list.
    if (auto found = AssetFrom(entry, key, type)) out.push_back(std::move(found));
  }
  return out;
}

void ComponentSettings::RefObject(const char* key, std::function<void(SceneObject&)> apply) const {
  const JsonValue* j = Find(key);
  if (!j) return;
  auto ref = j->is_object() && j->size() == 1 ? j->find("ref") : j->end();
  if (ref == j->end() || !ref->is_string()) {
    Warn(key, "not an object reference {\"ref\": \"Child/Grandchild\"}: " + j->dump());
    return;
  }
  // The reference is applied after this ComponentSettings is gone, so everything it needs is
  // copied, and the owner is kept as a handle that can tell whether it still exists.
  build_.Defer({Handle<SceneObject>(&owner_), ref->get<std::string>(), key, json_.value("type", std::string()),
                std::move(apply)});
}

void ComponentSettings::Warn(const std::string& key, const std::string& reason) const {
  ConsoleOf(owner_).Warning("bad setting skipped: " + reason + Where(key, json_, owner_, build_));
}

void ComponentSettings::WarnUnread() const {
  // Once a builder has taken the raw JSON, there is no telling which keys it read.
  if (raw_) return;
  for (const auto& [key, value] : json_.items()) {
    // "type" is read by the factory, not the builder. A builder that reads a key only under some
    // condition gets this warning whenever it skips the key.
    if (key != "type" && !read_.count(key)) {
      ConsoleOf(owner_).Warning("unknown setting skipped" + Where(key, json_, owner_, build_));
    }
  }
}

ComponentFactory::ComponentFactory() {
  // Apply leaves the camera's own value in place when a key is absent. The audio source below
  // differs: its loop and volume are set either way, to false and 1 by default.
  Register<Camera>("Camera", [](Camera& camera, const ComponentSettings& s) {
    s.Apply<bool>("orthographic", camera, &Camera::SetOrthographic);
    s.Apply<float>("orthographicSize", camera, &Camera::SetOrthographicSize);
    s.Apply<float>("fieldOfView", camera, &Camera::SetFieldOfView);
    s.Apply<float>("near", camera, &Camera::SetNearClip);
    s.Apply<float>("far", camera, &Camera::SetFarClip);
  });
  Register<FrameAnimationPlayer>("FrameAnimationPlayer");
  Register<AudioSource>("AudioSource", [](AudioSource& source, const ComponentSettings& s) {
    source.SetLoop(s.Bool("loop", false));
    source.SetVolume(s.Float("volume", 1));
    if (auto clip = s.AssetAs<AudioClip>("clip", AssetType::kAudioClip)) source.SetClip(std::move(clip));
  });
}

ComponentFactory& ComponentFactory::Shared() {
  // Never deleted, so it can still be used while other static objects are being destroyed at exit.
  static ComponentFactory* shared = new ComponentFactory();
  return *shared;
}

void ComponentFactory::Register(const std::string& typeName, ComponentBuilder builder, ComponentFinder finder) {
  std::lock_guard lock(mutex_);
  builders_[typeName] = std::move(builder);
  if (finder) {
    finders_[typeName] = std::move(finder);
  } else {
    // A finder left from an earlier registration could look for another component class than the
    // new builder adds.
    finders_.erase(typeName);
  }
}

Component* ComponentFactory::Find(const SceneObject& owner, const std::string& typeName) const {
  ComponentFinder finder;
  {
    std::lock_guard lock(mutex_);
    // The finder is copied and runs after the lock is released. The mutex is not recursive, so a
    // finder that called back into the factory would otherwise deadlock.
    if (auto it = finders_.find(typeName); it != finders_.end()) finder = it->second;
  }
  return finder ? finder(owner) : nullptr;
}

Component* ComponentFactory::Ensure(SceneObject& owner, const std::string& typeName) const {
  // A type registered without a finder is never seen here, so each call adds another component.
  if (Component* existing = Find(owner, typeName)) return existing;
  if (!IsRegistered(typeName)) return nullptr;
  return Build(owner, nlohmann::json{{"type", typeName}}, AssetResolver{});
}

bool ComponentFactory::IsRegistered(const std::string& typeName) const {
  std::lock_guard lock(mutex_);
  return builders_.count(typeName) != 0;
}

Component* ComponentFactory::Build(SceneObject& owner, const nlohmann::json& settings, TreeBuild& build) const {
  const std::string type = settings.is_object() ? settings.value("type", std::string()) : std::string();
  ComponentBuilder builder;
  {
    std::lock_guard lock(mutex_);
    // Copied for the same reason as in Find: a builder may itself use the factory, for instance to
    // Ensure another component.
    if (auto it = builders_.find(type); it != builders_.end()) builder = it->second;
  }
  if (!builder) {
    std::string where = build.Source().empty() ? "" : " (in '" + build.Source() + "')";
    ConsoleOf(owner).Warning("unknown component type '" + type + "' on '" + owner.Name() + "' skipped" + where);
    return nullptr;
  }
  ComponentSettings s(settings, owner, build);
  Component* made = builder(owner, s);
  // Must follow the builder, since until then every key would count as unread.
  s.WarnUnread();
  return made;
}

Component* ComponentFactory::Build(SceneObject& owner, const nlohmann::json& settings,
                                   const AssetResolver& resolver) const {
  TreeBuild build({}, resolver);
  Component* made = Build(owner, settings, build);
  // The only root passed is the owner's own, so a path is looked up in that tree alone. This must
  // run before build goes, as the queued references go with it.
  build.ResolveReferences({&owner.GetTransform().Root().Owner()});
  return made;
}

}  // namespace engine::assets
