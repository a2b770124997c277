/*
 * Derives a rectangle's size and position from its parent's rectangle, and maps between screen
 * points and its own space. Size() climbs the parent chain on each call, so nothing derived from
 * it is stored except the anchored position. Changes to anchors, pivot or size go through
 * Reshape(), which moves the descendants along and queues resized rectangles with LayoutSystem.
 * The transform holds the actual position; the anchored position is a cached view of it, tied to
 * the transform's version.
 */
#include "engine/ui/layout/layout_rect.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/finite.h"
#include "engine/render/camera.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

namespace {
struct Saved {
  LayoutRect* rect;
  Vector2 anchored;
  Vector2 size;
};

// Pre-order, so every rectangle is put back after its parent already has its new shape.
void Collect(LayoutRect& rect, std::vector<Saved>& out) {
  out.push_back({&rect, rect.AnchoredPosition(), rect.Size()});
  Transform& t = rect.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    // An object without a LayoutRect ends the descent: ParentRect() looks only one level up, so
    // rectangles below such an object do not depend on this one.
    if (auto* child = t.GetChild(i)->Owner().GetComponent<LayoutRect>()) Collect(*child, out);
  }
}

Vector2 Blend(Vector2 a, Vector2 b, Vector2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

// Anchored positions must be collected before the change, while the old reference points still
// hold. If a parent with pivot 0.5 grows from 100 to 200 wide, the reference of a child anchored
// at 0 moves from -50 to -100, and a child anchored at 10 goes from -40 to -90.
template <class F>
void LayoutRect::Reshape(F&& change) {
  std::vector<Saved> saved;
  Collect(*this, saved);
  change();
  for (const Saved& s : saved) {
    Transform& t = s.rect->GetTransform();
    const Vector2 at = s.rect->AnchorReference() + s.anchored;
    const Vector3 local = t.LocalPosition();
    if (local.x != at.x || local.y != at.y) t.SetLocalPosition({at.x, at.y, local.z});
    s.rect->anchored_ = s.anchored;
    // Taken after the write above, so that AnchoredPosition() accepts the stored value instead of
    // recomputing it.
    s.rect->anchoredVersion_ = t.Version();
    // Descendants stretched by their anchors change size too and are queued here; those that
    // merely moved are not.
    if (s.rect->Size() != s.size) s.rect->MarkLayout();
  }
}

void LayoutRect::SetAnchorLow(Vector2 a) {
  CheckFinite(a, "SetAnchorLow", Owner().Name());
  Reshape([&] { anchorLow_ = a; });
}

void LayoutRect::SetAnchorHigh(Vector2 a) {
  CheckFinite(a, "SetAnchorHigh", Owner().Name());
  Reshape([&] { anchorHigh_ = a; });
}

void LayoutRect::SetAnchors(Vector2 low, Vector2 high) {
  CheckFinite(low, "SetAnchors", Owner().Name());
  CheckFinite(high, "SetAnchors", Owner().Name());
  Reshape([&] {
    anchorLow_ = low;
    anchorHigh_ = high;
  });
}

void LayoutRect::SetPivot(Vector2 p) {
  CheckFinite(p, "SetPivot", Owner().Name());
  Reshape([&] { pivot_ = p; });
}

void LayoutRect::SetSizeBeyondAnchors(Vector2 s) {
  CheckFinite(s, "SetSizeBeyondAnchors", Owner().Name());
  // Setting an equal size must not queue layout again, or a group that sizes its children would
  // never settle.
  if (s == sizeBeyond_) return;
  Reshape([&] { sizeBeyond_ = s; });
}

LayoutRect* LayoutRect::ParentRect() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->Owner().GetComponent<LayoutRect>() : nullptr;
}

Vector2 LayoutRect::Size() const {
  const LayoutRect* parent = ParentRect();
  const Vector2 parentSize = parent ? parent->Size() : Vector2{};
  // With a parent 200 wide, anchors 0.25 and 0.75 and 10 beyond them, the width is 100 + 10 = 110.
  // Without a parent only the size beyond the anchors counts.
  return {parentSize.x * (anchorHigh_.x - anchorLow_.x) + sizeBeyond_.x,
          parentSize.y * (anchorHigh_.y - anchorLow_.y) + sizeBeyond_.y};
}

void LayoutRect::SetSize(Vector2 size) {
  CheckFinite(size, "SetSize", Owner().Name());
  SetSizeBeyondAnchors(sizeBeyond_ + (size - Size()));
}

Rect LayoutRect::LocalRect() const {
  const Vector2 size = Size();
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 LayoutRect::AnchorReference() const {
  const LayoutRect* parent = ParentRect();
  if (!parent) return {};
  const Rect p = parent->LocalRect();
  // Anchors 0.25 and 0.75 with pivot 0 blend to 0.25; in a parent 200 wide with pivot 0.5 that is
  // -100 + 50 = -50.
  const Vector2 anchor = Blend(anchorLow_, anchorHigh_, pivot_);
  return {p.x + p.width * anchor.x, p.y + p.height * anchor.y};
}

Vector2 LayoutRect::AnchoredPosition() const {
  const Transform& t = GetTransform();
  // The version tells of transform changes, not of a new parent size or pivot; for those,
  // Reshape() rewrites the cached value itself.
  if (t.Version() != anchoredVersion_) {
    anchored_ = t.LocalPosition().XY() - AnchorReference();
    anchoredVersion_ = t.Version();
  }
  return anchored_;
}

void LayoutRect::SetAnchoredPosition(Vector2 p) {
  CheckFinite(p, "SetAnchoredPosition", Owner().Name());
  const Vector2 at = AnchorReference() + p;
  Transform& t = GetTransform();
  t.SetLocalPosition({at.x, at.y, t.LocalPosition().z});
  anchored_ = p;
  anchoredVersion_ = t.Version();
}

std::array<Vector3, 4> LayoutRect::WorldCorners() const {
  const Rect r = LocalRect();
  const Transform& t = GetTransform();
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.YMax(), 0}),
          t.TransformPoint({r.XMax(), r.YMax(), 0}), t.TransformPoint({r.XMax(), r.y, 0})};
}

std::optional<Vector2> LayoutRect::ScreenToLocal(Vector2 screen, const Camera* camera) const {
  Ray ray;
  if (camera) {
    ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
  } else {
    ray = {{screen.x, screen.y, 0}, {0, 0, 1}};
  }
  const Transform& t = GetTransform();
  const Vector3 normal = t.Rotation() * Vector3{0, 0, 1};
  const Vector3 origin = t.Position();
  const float facing = Vector3::Dot(ray.direction, normal);
  // The line runs almost parallel to the plane, and the division below would blow up.
  if (std::fabs(facing) < 1e-8f) return std::nullopt;
  // Overlay lines run both ways along Z, so a rectangle behind z = 0 is still found.
  const float distance = Vector3::Dot(origin - ray.origin, normal) / facing;
  // With a camera, a plane behind the ray's start is no hit.
  if (camera && distance < 0) return std::nullopt;
  return t.InverseTransformPoint(ray.At(distance)).XY();
}

bool LayoutRect::ContainsScreenPoint(Vector2 screen, const Camera* camera) const {
  auto local = ScreenToLocal(screen, camera);
  return local && LocalRect().Contains(*local);
}

Vector2 LayoutRect::LocalToScreen(Vector2 local, const Camera* camera) const {
  const Vector3 world = GetTransform().TransformPoint({local.x, local.y, 0});
  if (!camera) return world.XY();
  return camera->WorldToScreenPoint(world).XY();
}

bool LayoutRect::IsPicked() const {
  if (pickable_) return true;
  const SceneObject& o = Owner();
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    auto* target = dynamic_cast<const PickTarget*>(o.ComponentAt(i));
    if (target && o.ComponentAt(i)->IsActiveAndEnabled() && target->IsPickable()) return true;
  }
  return false;
}

void LayoutRect::MarkLayout() {
  LayoutSystem::Of(GetEngine()).MarkChanged(*this);
}

void LayoutRect::OnEnable() {
  MarkLayout();
}

void LayoutRect::OnDisable() {
  // A disabled rectangle is skipped by the pass, so only the parent is queued, to close the gap.
  if (LayoutRect* parent = ParentRect()) LayoutSystem::Of(GetEngine()).MarkDirty(*parent);
}

void LayoutRect::OnTransformParentChanged() {
  MarkLayout();
}

}  // namespace engine
