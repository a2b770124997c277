/*
 * Owns the root objects of each scene and replaces the active scene by running a registered
 * builder. LoadAsync, and Load inside a frame, only queue a name; RunPendingLoad later drains the
 * queue through Replace, which clears the old scene, builds the new one and calls the subscribers.
 * Roots change scene by passing their unique_ptr from ReleaseRoot to AdoptRoot. Three scenes exist
 * side by side: active, kept objects and dormant templates.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/component_lifecycle.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {

Scene::~Scene() {
  // Every object leaves through its own teardown so the loop forgets its components.
  for (int guard = 0; !roots_.empty() && guard < 1 << 20; ++guard) {
    SceneObject* last = roots_.back().get();
    last->DestroyNow();
    // DestroyNow returns early for an object already destroyed and leaves it in the list; popping
    // it here keeps the loop moving.
    if (!roots_.empty() && roots_.back().get() == last) roots_.pop_back();
  }
}

// Returns a copy of the pointers, so callers can add or remove roots while walking it. It owns
// nothing.
std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> obj, std::size_t index) {
  obj->scene_ = this;
  obj->parent_ = nullptr;
  // With 3 roots, index 1 inserts before the second; 3 or more, including the default, appends.
  if (index >= roots_.size()) {
    roots_.push_back(std::move(obj));
  } else {
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(obj));
  }
}

std::unique_ptr<SceneObject> Scene::ReleaseRoot(SceneObject* obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == obj; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  roots_.erase(it);
  out->scene_ = nullptr;
  return out;
}

// Also gives 0 for an object that is not a root here, so callers must know that it is one.
std::size_t Scene::RootIndex(const SceneObject* obj) const {
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i].get() == obj) return i;
  }
  return 0;
}

Scenes::Scenes(Engine& engine)
    : engine_(engine),
      active_(new Scene("Untitled")),
      survivors_(new Scene(kSurvivorSceneName)),
      dormant_(new Scene("Templates")) {
  dormant_->dormant_ = true;
}

Scenes::~Scenes() {
  DestroyAll();
}

void Scenes::Register(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

void Scenes::Unregister(std::string_view name) {
  if (auto it = builders_.find(name); it != builders_.end()) builders_.erase(it);
}

bool Scenes::IsRegistered(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

std::vector<Scene*> Scenes::Loaded() {
  std::vector<Scene*> out;
  if (active_) out.push_back(active_.get());
  if (survivors_) out.push_back(survivors_.get());
  return out;
}

AsyncOperationPtr Scenes::LoadAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    std::string error =
        "Scene load failed for '" + std::string(name) + "': no scene of that name is registered";
    engine_.GetConsole().Error(error);
    op->Fail(std::move(error));
    return op;
  }
  // Only the name is queued; the builder is looked up again when the load runs.
  pending_.push_back({it->first, op});
  return op;
}

bool Scenes::Load(std::string_view name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    engine_.GetConsole().Error("Scene load failed for '" + std::string(name) +
                               "': no scene of that name is registered");
    return false;
  }
  // True here means the load was accepted, not that the new scene is active yet.
  if (engine_.GetLoop().InFrame()) {
    pending_.push_back({it->first, std::make_shared<AsyncOperation>()});
    return true;
  }
  SceneBuilder builder = it->second;  // a builder may register scenes; keep our own copy
  return Replace(it->first, builder);
}

void Scenes::RunPendingLoad() {
  if (pending_.empty()) return;
  // Emptied first, so a load requested by a builder or subscriber waits for the next call. Loads
  // already queued all run in order, and the last one stays active.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& p : pending) {
    // The scene may have been unregistered since it was queued; then the operation fails and the
    // active scene stays.
    auto it = builders_.find(p.name);
    if (it == builders_.end()) {
      p.op->Fail("Scene load failed for '" + p.name + "': no scene of that name is registered");
      continue;
    }
    SceneBuilder builder = it->second;
    p.op->SetProgress(0.9f);
    Replace(p.name, builder);
    p.op->Complete();
  }
}

// A throwing builder is reported but does not undo the swap: the scene keeps what was built so
// far, subscribers still run and the result is true.
bool Scenes::Replace(const std::string& name, const SceneBuilder& builder) {
  // The old scene stays active while it is torn down, so objects its hooks create go with it.
  Clear(*active_);
  active_.reset(new Scene(name));
  try {
    builder(*active_);
  } catch (...) {
    engine_.GetConsole().ReportException(std::current_exception(), "building scene '" + name + "'");
  }
  // A copy, because subscribers may subscribe or unsubscribe while being called. One removed
  // during this loop is still called this time.
  auto subscribers = loaded_;
  for (auto& [id, fn] : subscribers) {
    try {
      fn(*active_);
    } catch (...) {
      engine_.GetConsole().ReportException(std::current_exception(), "scene-loaded subscriber");
    }
  }
  return true;
}

SceneLoadedId Scenes::SubscribeLoaded(std::function<void(Scene&)> fn) {
  SceneLoadedId id = nextLoadedId_++;
  loaded_.emplace_back(id, std::move(fn));
  return id;
}

void Scenes::UnsubscribeLoaded(SceneLoadedId id) {
  std::erase_if(loaded_, [id](auto& e) { return e.first == id; });
}

// Moves the whole tree that contains the object, since only roots belong to a scene directly. A
// tree already kept, or in no scene, is left alone.
void Scenes::KeepAcrossScenes(SceneObject& obj) {
  SceneObject* root = &obj.GetTransform().Root().Owner();
  if (root->scene_ == survivors_.get() || !root->scene_) return;
  std::unique_ptr<SceneObject> owned = root->scene_->ReleaseRoot(root);
  if (owned) survivors_->AdoptRoot(std::move(owned));
}

void Scenes::Clear(Scene& scene) {
  // Teardown hooks may create new roots, hence repeated passes; the limit of 16 stops hooks that
  // do so forever.
  for (int pass = 0; pass < 16 && scene.RootCount() > 0; ++pass) {
    // Handles, because destroying one root may destroy others in the list; those come back null
    // and are skipped.
    std::vector<Handle<SceneObject>> roots;
    for (SceneObject* r : scene.RootObjects()) roots.emplace_back(r);
    for (auto& h : roots) {
      if (SceneObject* r = h.Get()) Object::DestroyImmediate(r);
    }
  }
}

void Scenes::DestroyAll() {
  Clear(*active_);
  Clear(*survivors_);
  Clear(*dormant_);
  // Fresh empty scenes keep Active() and Survivors() valid after shutdown. The dormant scene is
  // emptied but not replaced.
  active_.reset(new Scene("Untitled"));
  survivors_.reset(new Scene(kSurvivorSceneName));
}

}  // namespace engine
