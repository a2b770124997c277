// The graphic base: something a UI object draws, built as a mesh in the object's own rectangle space.
//
// A graphic keeps its mesh until something marks it dirty (its colour, texture, material or content
// changes, a post-process hook comes or goes); dirty graphics are rebuilt once after the layout pass of
// the frame, so an idle frame rebuilds nothing. A mesh is also rebuilt when it is asked for after the
// rectangle changed shape since it was built, so layout never leaves a stale mesh behind.
//
// Vertex colours carry the graphic's colour (post-process hooks see and may edit it). Post-process hooks
// are the MeshModifier components of the same object, run in component order after the graphic's own
// build: that is how a component reads and edits the vertices of its object's graphic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/loop.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/signal.h"

namespace engine {

class Engine;
class Graphic;

// A component that edits the mesh of its object's graphics after they are built.
class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(Mesh& mesh) = 0;

 protected:
  // For a modifier whose settings changed: the graphics of `self`'s object are rebuilt.
  static void MarkGraphicsDirty(Component& self);
};

class Graphic : public Component, public PickTarget {
 public:
  Graphic() = default;
  Graphic(const Graphic& other)
      : Component(other), color_(other.color_), material_(other.material_), pickable_(other.pickable_) {}

  Color GetColor() const { return color_; }
  void SetColor(Color color);
  float Alpha() const { return color_.a; }
  void SetAlpha(float alpha) { SetColor({color_.r, color_.g, color_.b, alpha}); }

  // Null: drawn plainly.
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> material);

  // What the mesh samples; null draws untextured (white times vertex colour).
  virtual const Texture* MainTexture() const { return nullptr; }

  bool IsPickable() const override { return pickable_; }
  void SetPickable(bool on) { pickable_ = on; }

  // The next rebuild (after this frame's layout pass, or when the mesh is next asked for) builds it again.
  // Graphics that keep things placed by their mesh (inline images of a text) extend it.
  virtual void SetDirty();
  bool IsDirty() const { return dirty_; }
  // The mesh in the rectangle's own space, rebuilt first when dirty or stale.
  const Mesh& GetMesh();
  void Rebuild();
  std::uint64_t RebuildCount() const { return rebuilds_; }

  // Hooks added at run time (by scripts) run after the MeshModifier components, on every rebuild, until
  // removed; a copy of the graphic does not get them. Adding or removing one marks the graphic dirty.
  ListenerId AddMeshHook(std::function<void(Mesh&)> hook);
  bool RemoveMeshHook(ListenerId id);

  // The rectangle of the object (graphics need one; a graphic without one draws nothing).
  LayoutRect* OwnRect() const { return Owner().GetComponent<LayoutRect>(); }

 protected:
  // Appends this graphic's vertices for the local rectangle `rect` to `mesh` (which is empty).
  virtual void Populate(Mesh& mesh, const Rect& rect) = 0;
  // True when the mesh must be rebuilt for reasons of its own (a text's atlas grew).
  virtual bool IsStale() const { return false; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_ = Color::White();
  std::shared_ptr<Material> material_;
  bool pickable_ = true;
  bool dirty_ = true;
  bool queued_ = false;
  Mesh mesh_;
  Signal<Mesh&> hooks_;
  Rect builtRect_;
  bool built_ = false;
  std::uint64_t rebuilds_ = 0;
  friend class GraphicSystem;
};

// The rebuild queue of one engine: graphics marked dirty, rebuilt after the layout pass.
class GraphicSystem {
 public:
  explicit GraphicSystem(Engine& engine);
  ~GraphicSystem();
  GraphicSystem(const GraphicSystem&) = delete;
  GraphicSystem& operator=(const GraphicSystem&) = delete;

  // Created on first use, with its rebuild hook and the canvas drawer installed.
  static GraphicSystem& Of(Engine& engine);

  void Queue(Graphic& graphic);
  // Rebuilds every queued graphic that is still alive and dirty; the loop calls it after layout.
  void RebuildQueued();
  std::size_t QueuedCount() const { return queue_.size(); }

 private:
  Engine& engine_;
  HookId hook_ = 0;
  std::vector<Handle<Graphic>> queue_;
  std::vector<Handle<Graphic>> working_;
};

}  // namespace engine
