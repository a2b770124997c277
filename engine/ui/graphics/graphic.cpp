/*
 * Keeps the meshes of graphics up to date with as few rebuilds as possible. SetDirty flags a
 * graphic and queues it with the engine's GraphicSystem, whose loop hook rebuilds the queue after
 * layout. GetMesh is the other way in: it rebuilds on the spot when the mesh is out of date, and
 * the queue then skips that graphic because its dirty flag is already clear.
 */
#include "engine/ui/graphics/graphic.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/graphics/canvas_drawing.h"

namespace engine {

void MeshModifier::MarkGraphicsDirty(Component& self) {
  SceneObject& o = self.Owner();
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    if (auto* g = dynamic_cast<Graphic*>(o.ComponentAt(i))) g->SetDirty();
  }
}

void Graphic::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  SetDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
  // No rebuild is needed: the material is not part of the mesh, and the canvas walk reads it at
  // each draw.
  material_ = std::move(material);
}

void Graphic::SetDirty() {
  dirty_ = true;
  // Queued once per dirtying; a graphic that is not live yet is built when it is enabled or asked for.
  if (!queued_ && IsActiveAndEnabled()) {
    queued_ = true;
    GraphicSystem::Of(GetEngine()).Queue(*this);
  }
}

void Graphic::OnEnable() {
  GraphicSystem::Of(GetEngine());
  dirty_ = true;
  // Cleared first, since a flag left set would keep SetDirty from queueing.
  queued_ = false;
  SetDirty();
}

void Graphic::OnDisable() {
  // An entry may still sit in the queue. If the graphic is enabled again before the pass it is
  // queued twice, but the first entry's rebuild clears dirty_ and the second does nothing.
  queued_ = false;
}

const Mesh& Graphic::GetMesh() {
  const LayoutRect* rect = OwnRect();
  const Rect local = rect ? rect->LocalRect() : engine::Rect{};
  if (dirty_ || !built_ || !(local == builtRect_) || IsStale()) Rebuild();
  return mesh_;
}

void Graphic::Rebuild() {
  const LayoutRect* rect = OwnRect();
  const engine::Rect local = rect ? rect->LocalRect() : engine::Rect{};
  mesh_.Clear();
  // Cleared before building, so a SetDirty made by Populate or a hook survives and asks for
  // another build.
  dirty_ = false;
  built_ = true;
  builtRect_ = local;
  ++rebuilds_;
  if (rect && !local.IsEmpty()) Populate(mesh_, local);
  // Handles first: a hook may add or remove components of the object.
  SceneObject& o = Owner();
  std::vector<Handle<Component>> hooks;
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    Component* c = o.ComponentAt(i);
    if (c && c->IsActiveAndEnabled() && dynamic_cast<MeshModifier*>(c)) hooks.emplace_back(c);
  }
  for (const auto& h : hooks) {
    if (Component* c = h.Get()) dynamic_cast<MeshModifier*>(c)->ModifyMesh(mesh_);
  }
  hooks_.Raise(mesh_);
}

ListenerId Graphic::AddMeshHook(std::function<void(Mesh&)> hook) {
  const ListenerId id = hooks_.AddListener(std::move(hook));
  if (id) SetDirty();
  return id;
}

bool Graphic::RemoveMeshHook(ListenerId id) {
  if (!hooks_.RemoveListener(id)) return false;
  SetDirty();
  return true;
}

GraphicSystem::GraphicSystem(Engine& engine) : engine_(engine) {
  // After the layout pass (order 0 of the same phase), so rectangles have their final sizes.
  hook_ = engine.GetLoop().AddHook(
      FramePhase::kLayout, [this] { RebuildQueued(); }, 100, "graphic rebuild");
  InstallCanvasDrawer(engine);
}

GraphicSystem::~GraphicSystem() {
  // The hook captures this, so it must not outlive the system.
  engine_.GetLoop().RemoveHook(hook_);
}

GraphicSystem& GraphicSystem::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<GraphicSystem>(
      [&] { return std::make_unique<GraphicSystem>(engine); });
}

void GraphicSystem::Queue(Graphic& graphic) {
  queue_.emplace_back(&graphic);
}

void GraphicSystem::RebuildQueued() {
  if (queue_.empty()) return;
  // Graphics dirtied during the pass go into the now empty queue_ and wait for the next one, so
  // the vector being walked never grows.
  working_.swap(queue_);
  for (const auto& h : working_) {
    Graphic* g = h.Get();
    if (!g) continue;
    // Must come before Rebuild, or a graphic dirtied while building could not queue itself again.
    g->queued_ = false;
    if (g->dirty_ && g->IsActiveAndEnabled()) {
      // Caught for each graphic, so one failing build does not stop the rest.
      try {
        g->Rebuild();
      } catch (...) {
        engine_.GetConsole().ReportException(std::current_exception(), "Mesh rebuild of " + g->DebugName());
      }
    }
  }
  working_.clear();
}

}  // namespace engine
