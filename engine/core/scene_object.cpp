/*
 * Builds, searches, messages, clones and destroys the tree of scene objects. Each object is owned
 * by its parent's child list or, as a root, by its scene, and it owns its components. Operations
 * link an object into the tree first, then refresh activation, then tell the parent's components
 * that the children changed. Message handlers can alter the tree, so messages go out over lists of
 * handles taken beforehand. Searches walk only active objects of the loaded scenes.
 */
#include "engine/core/scene_object.h"

#include <functional>

#include "engine/core/clone_map.h"
#include "engine/core/component_lifecycle.h"
#include "engine/core/engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children before components, last first, so the teardown mirrors creation.
  while (!children_.empty()) children_.pop_back();
  while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  // The parent decides the engine; only a new root relies on the current one, and it joins that
  // engine's active scene.
  Engine& engine = parent ? parent->Owner().GetEngine() : Engine::Current();
  std::unique_ptr<SceneObject> obj(new SceneObject(engine, std::move(name)));
  SceneObject* raw = obj.get();
  if (parent) {
    raw->parent_ = &parent->Owner();
    parent->Owner().children_.push_back(std::move(obj));
  } else {
    engine.GetScenes().Active().AdoptRoot(std::move(obj));
  }
  // Runs after linking, because being active in the hierarchy depends on where the object sits.
  ComponentLifecycle::RefreshActivation(raw);
  if (parent) {
    for (auto& c : parent->Owner().components_) ComponentLifecycle::CallChildrenChanged(c.get());
  }
  return raw;
}

// Skips the activation refresh that Create does: objects in the dormant scene are never active in
// the hierarchy.
SceneObject* SceneObject::CreateDormant(Engine& engine, std::string name) {
  std::unique_ptr<SceneObject> obj(new SceneObject(engine, std::move(name)));
  SceneObject* raw = obj.get();
  engine.GetScenes().Dormant().AdoptRoot(std::move(obj));
  return raw;
}

// Only a root stores its scene, so this climbs to the top first. The result is null for a tree
// that has been released from its scene.
Scene* SceneObject::GetScene() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (component->owner_) {
    engine_->GetConsole().Error("AddComponent failed for '" + name_ + "': the component is already attached");
    return nullptr;
  }
  Component* raw = component.get();
  raw->owner_ = this;
  components_.push_back(std::move(component));
  if (tornDown_) {
    // Joining an object that is being destroyed: it goes with it, without hooks.
    raw->tornDown_ = true;
    return raw;
  }
  // The owner and the list entry are set by now, so anything this triggers finds the component in
  // place.
  ComponentLifecycle::Sync(raw);
  return raw;
}

// Changes only the object's own flag; whether it is active in the hierarchy is tracked separately.
// Setting the same value again triggers no refresh.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  ComponentLifecycle::RefreshActivation(this);
}

bool SceneObject::SendMessage(std::string_view method, const MessageArg& arg, MessageMode mode) {
  bool handled = false;
  if (activeInHierarchy_) {
    // A snapshot of handles: components added by a handler do not get this message, and ones
    // destroyed by it are skipped.
    std::vector<Handle<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& h : comps) {
      // The call stands left of the ||, so every component gets the message even after one has
      // handled it.
      if (Component* c = h.Get()) handled = ComponentLifecycle::CallMessage(c, method, arg) || handled;
    }
  }
  // An inactive object delivers nothing and so counts as having no receiver.
  if (!handled && mode == MessageMode::kRequireReceiver) {
    engine_->GetConsole().Error("SendMessage " + std::string(method) + " has no receiver on '" + name_ + "'");
  }
  return handled;
}

bool SceneObject::BroadcastMessage(std::string_view method, const MessageArg& arg, MessageMode mode) {
  std::vector<Handle<SceneObject>> order;
  // Lists parents before their children and drops a whole subtree at its first inactive object.
  // The list is complete before any handler runs, so later changes to the tree do not disturb the
  // walk.
  std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
    if (!o->activeInHierarchy_) return;
    order.emplace_back(o);
    for (auto& c : o->children_) collect(c.get());
  };
  collect(this);
  // Objects are asked without requiring a receiver, so a miss is reported once for the whole tree,
  // not once per object. SendMessage checks activity again, which leaves out objects deactivated
  // by an earlier handler.
  bool handled = false;
  for (auto& h : order) {
    if (SceneObject* o = h.Get())
      handled = o->SendMessage(method, arg, MessageMode::kDontRequireReceiver) || handled;
  }
  if (!handled && mode == MessageMode::kRequireReceiver) {
    engine_->GetConsole().Error("BroadcastMessage " + std::string(method) + " has no receiver on '" + name_ +
                                "'");
  }
  return handled;
}

// Order matters: teardown runs while the object is still linked, then its unique_ptr is taken from
// the parent or scene, and only then is it deleted.
void SceneObject::DestroyNow() {
  if (IsDestroyed()) return;
  ComponentLifecycle::TearDownTree(this);
  std::unique_ptr<SceneObject> self;
  SceneObject* parent = parent_;
  if (parent) {
    for (auto it = parent->children_.begin(); it != parent->children_.end(); ++it) {
      if (it->get() == this) {
        self = std::move(*it);
        parent->children_.erase(it);
        break;
      }
    }
  } else if (scene_) {
    self = scene_->ReleaseRoot(this);
  }
  if (!self) {
    // Not owned by a tree (already detached): only the ids go.
    ReleaseId();
    return;
  }
  // This deletes the object itself, so the lines below use only the local parent pointer and no
  // members.
  self.reset();
  // A parent that is itself being torn down gets no notice about its children.
  if (parent && !parent->tornDown_) {
    for (auto& c : parent->components_) ComponentLifecycle::CallChildrenChanged(c.get());
  }
}

// --- Finding ---

namespace {
// Depth first, an object before its children, so of several matches the first in tree order wins.
// An inactive object hides its whole subtree, even active-flagged children.
SceneObject* FindActiveByName(SceneObject* obj, std::string_view name) {
  if (!obj->IsActiveInHierarchy()) return nullptr;
  if (obj->Name() == name) return obj;
  Transform& t = obj->GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    if (SceneObject* found = FindActiveByName(&t.GetChild(i)->Owner(), name)) return found;
  }
  return nullptr;
}

template <class F>
void ForEachActive(SceneObject* obj, F& f) {
  if (!obj->IsActiveInHierarchy()) return;
  f(obj);
  Transform& t = obj->GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) ForEachActive(&t.GetChild(i)->Owner(), f);
}
}  // namespace

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  return FindIn(Engine::Current(), nameOrPath);
}

// A plain name matches at any depth, while a path must start at a root. "A/B/C" splits into root
// "A" and rest "B/C"; the rest is resolved by the root's transform.
SceneObject* SceneObject::FindIn(Engine& engine, std::string_view nameOrPath) {
  std::vector<Scene*> scenes = engine.GetScenes().Loaded();
  auto slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (Scene* s : scenes) {
      for (SceneObject* root : s->RootObjects()) {
        if (SceneObject* found = FindActiveByName(root, nameOrPath)) return found;
      }
    }
    return nullptr;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  // For "/Root/Child" the first part is empty, so the split is repeated on "Root/Child". "/Root"
  // leaves an empty rest and names the root itself.
  if (first.empty()) {  // "/Root/Child" names a root explicitly
    auto next = rest.find('/');
    first = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
  }
  for (Scene* s : scenes) {
    for (SceneObject* root : s->RootObjects()) {
      // Roots may share a name: when the path does not resolve under one, the next is tried.
      if (root->Name() != first || !root->IsActiveInHierarchy()) continue;
      Transform* t = rest.empty() ? &root->GetTransform() : root->GetTransform().Find(rest);
      if (t && t->Owner().IsActiveInHierarchy()) return &t->Owner();
    }
  }
  return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
  return FindAllWithTagIn(Engine::Current(), tag);
}

// Results come in scene order, active scene before kept objects, and parents before children
// within a tree.
std::vector<SceneObject*> SceneObject::FindAllWithTagIn(Engine& engine, std::string_view tag) {
  std::vector<SceneObject*> out;
  auto visit = [&](SceneObject* o) {
    if (o->tag_ == tag) out.push_back(o);
  };
  for (Scene* s : engine.GetScenes().Loaded()) {
    for (SceneObject* root : s->RootObjects()) ForEachActive(root, visit);
  }
  return out;
}

// Collects all matches and returns the first in that order, or null when there are none.
SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

void SceneObject::KeepAcrossScenes(SceneObject* obj) {
  if (!obj || obj->IsDestroyed()) return;
  obj->GetEngine().GetScenes().KeepAcrossScenes(*obj);
}

// --- Cloning ---

SceneObject* SceneObject::Clone(const SceneObject& original, Transform* parent) {
  return CloneTogether({&original}, parent).front();
}

// Works in stages: copy every tree, link the copies, remap references, then activate. The list
// must hold at least one original, since the engine is taken from the first. Result i is the copy
// of original i.
std::vector<SceneObject*> SceneObject::CloneTogether(const std::vector<const SceneObject*>& originals,
                                                     Transform* parent) {
  Engine& engine = originals.front()->GetEngine();
  CloneMap map;
  std::vector<Component*> copies;
  // A std::function so that the lambda can call itself for child objects.
  std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copy = [&](const SceneObject& src) {
    std::unique_ptr<SceneObject> dst(new SceneObject(engine, src.name_));
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.localPosition_ = src.transform_.localPosition_;
    dst->transform_.localRotation_ = src.transform_.localRotation_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    // Objects, transforms and components are all recorded from original to copy; the remap stage
    // looks references up here.
    map.Add(&src, dst.get());
    map.Add(&src.transform_, &dst->transform_);
    for (auto& c : src.components_) {
      std::unique_ptr<Component> cc = ComponentLifecycle::CallClone(c.get());
      // A component that cannot be copied is left out with a warning and never enters the map; the
      // rest of the object is still cloned.
      if (!cc) {
        engine.GetConsole().Warning("Clone of '" + src.name_ +
                                    "' left out a component that cannot be copied: " + c->DebugName());
        continue;
      }
      // Set directly, not through AttachComponent, which would run Sync before the references are
      // remapped.
      cc->owner_ = dst.get();
      cc->enabled_ = c->enabled_;
      map.Add(c.get(), cc.get());
      copies.push_back(cc.get());
      dst->components_.push_back(std::move(cc));
    }
    for (auto& child : src.children_) {
      auto cc = copy(*child);
      cc->parent_ = dst.get();
      dst->children_.push_back(std::move(cc));
    }
    return dst;
  };
  std::vector<SceneObject*> made;
  for (const SceneObject* original : originals) {
    // The tree is copied in full before its copy is linked, so cloning an object under itself
    // ends: the copy is not yet among the children being walked.
    std::unique_ptr<SceneObject> root = copy(*original);
    SceneObject* raw = root.get();
    made.push_back(raw);
    if (parent) {
      raw->parent_ = &parent->Owner();
      parent->Owner().children_.push_back(std::move(root));
    } else {
      engine.GetScenes().Active().AdoptRoot(std::move(root));
    }
  }
  // Only once every copy exists: a reference from one copied tree into another lands on its copy.
  for (Component* c : copies) ComponentLifecycle::CallRemap(c, map);
  // Activation comes last, so a copy that becomes active already refers to the other copies and
  // not to the originals.
  for (SceneObject* raw : made) ComponentLifecycle::RefreshActivation(raw);
  // The parent's components are told once per call, however many copies were added.
  if (parent) {
    for (auto& c : parent->Owner().components_) ComponentLifecycle::CallChildrenChanged(c.get());
  }
  return made;
}

}  // namespace engine
