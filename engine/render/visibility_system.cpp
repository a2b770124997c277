/*
 * Compares, once per frame, what the cameras see with each renderer's stored visible_ flag and
 * tells the handlers on its object about a difference. Renderers and cameras come in through Add
 * and are held as handles, so destroyed ones drop out at the next Update. Update prunes the lists,
 * settles the flags through Seen and only then calls Raise, whose handlers may run arbitrary code.
 */
#include "engine/render/visibility_system.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/visibility_handler.h"

namespace engine {

namespace {
void Raise(SceneObject& obj, bool visible) {
  if (obj.IsDestroyed() || !obj.IsActiveInHierarchy()) return;
  // Receivers are gathered as handles before the first call, since a handler may add, remove or
  // destroy components while the index loop would still be running.
  std::vector<Handle<Component>> receivers;
  for (std::size_t i = 0; i < obj.ComponentCount(); ++i) {
    Component* c = obj.ComponentAt(i);
    if (c && c->IsActiveAndEnabled() && dynamic_cast<VisibilityHandler*>(c)) receivers.emplace_back(c);
  }
  for (const auto& handle : receivers) {
    Component* c = handle.Get();
    // An earlier handler may have destroyed this component or switched it off.
    if (!c || !c->IsActiveAndEnabled()) continue;
    auto& h = dynamic_cast<VisibilityHandler&>(*c);
    try {
      visible ? h.OnBecameVisible() : h.OnBecameInvisible();
    } catch (...) {
      c->GetEngine().GetConsole().ReportException(
          std::current_exception(),
          std::string(visible ? "OnBecameVisible" : "OnBecameInvisible") + " of " + c->DebugName());
    }
  }
}
}  // namespace

VisibilitySystem::VisibilitySystem(Engine& engine) : engine_(engine) {
  hook_ = engine_.GetLoop().AddHook(
      FramePhase::kEndOfFrame, [this] { Update(); }, 0, "visibility");
}

// The hook's lambda holds `this`, so it must not outlive the system.
VisibilitySystem::~VisibilitySystem() {
  engine_.GetLoop().RemoveHook(hook_);
}

VisibilitySystem& VisibilitySystem::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<VisibilitySystem>(
      [&engine] { return std::make_unique<VisibilitySystem>(engine); });
}

void VisibilitySystem::Add(Renderer& renderer) {
  if (std::find(renderers_.begin(), renderers_.end(), &renderer) == renderers_.end())
    renderers_.emplace_back(&renderer);
}

void VisibilitySystem::Add(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.emplace_back(&camera);
}

bool VisibilitySystem::Seen(const Renderer& renderer) {
  if (!renderer.IsActiveAndEnabled()) return false;
  Vector3 min, max;
  renderer.WorldBounds(min, max);
  const int layer = renderer.Owner().Layer();
  for (const auto& handle : cameras_) {
    const Camera* camera = handle.Get();
    if (camera && camera->IsActiveAndEnabled() && camera->SeesLayer(layer) && camera->SeesBounds(min, max))
      return true;
  }
  return false;
}

void VisibilitySystem::Update() {
  // A switched-off camera is forgotten, not just skipped: it has to be passed to Add again to
  // count once more.
  std::erase_if(cameras_, [](const Handle<Camera>& h) { return !h || !h->IsActiveAndEnabled(); });
  // Dead handles must go first, because the code below dereferences the remaining ones without a
  // check.
  std::erase_if(renderers_, [](const Handle<Renderer>& h) { return !h; });
  // Decide every renderer first and raise afterwards, so a handler that moves a camera or switches a
  // renderer off changes the next frame's decision, not the rest of this one.
  std::vector<std::pair<Handle<Renderer>, bool>> changes;
  for (const auto& handle : renderers_) {
    Renderer* r = handle.Get();
    const bool seen = Seen(*r);
    if (seen != r->visible_) {
      r->visible_ = seen;
      changes.emplace_back(handle, seen);
    }
  }
  // Switched-off renderers that are out of view need no watching until they are switched on again.
  std::erase_if(renderers_,
                [](const Handle<Renderer>& h) { return !h->visible_ && !h->IsActiveAndEnabled(); });
  // Walks the local list, so a handler may call Add without disturbing the iteration; a renderer
  // destroyed by an earlier handler is passed over.
  for (const auto& [handle, visible] : changes) {
    if (Renderer* r = handle.Get()) Raise(r->Owner(), visible);
  }
}

}  // namespace engine
