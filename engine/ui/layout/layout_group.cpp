/*
 * Places a group's children in a line and sizes a rectangle to its content. Setters and lifecycle
 * hooks only queue the rectangle with LayoutSystem, whose pass later calls ApplyLayout(). Sizes
 * flow upwards, since PreferredSizeOf() on a nested group measures that group's own children in
 * turn; positions flow downwards, from the group's inner area to each child's transform.
 * FitToContent runs one stage after the groups on its object.
 */
#include "engine/ui/layout/layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/finite.h"
#include "engine/ui/layout/layout_rect.h"

namespace engine {

namespace {
// Share of the free room left before the children, per axis: 0, half or all of it.
Vector2 AlignmentShare(Alignment a) {
  // The enum order is the formula: column i % 3, row i / 3. kRight is 5, which gives x = 2 / 2 = 1
  // and y = 1 / 2 = 0.5.
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) / 2.0f, static_cast<float>(i / 3) / 2.0f};
}

// Measuring and placing share this list, so an inactive child or a disabled rectangle takes
// neither room nor spacing.
std::vector<LayoutRect*> LaidOutChildren(const Transform& t) {
  std::vector<LayoutRect*> out;
  for (int i = 0; i < t.ChildCount(); ++i) {
    SceneObject& child = t.GetChild(i)->Owner();
    if (!child.IsActiveInHierarchy()) continue;
    if (auto* rect = child.GetComponent<LayoutRect>(); rect && rect->IsActiveAndEnabled()) out.push_back(rect);
  }
  return out;
}

float AtLeastZero(float v) {
  return v > 0 ? v : 0;
}
}  // namespace

Vector2 PreferredSizeOf(const LayoutRect& rect) {
  Vector2 size = rect.Size();
  const SceneObject& o = rect.Owner();
  // The first enabled LayoutElement decides alone. A negative axis means no preference: {-1, 30}
  // on a 50 by 20 rectangle gives 50 by 30.
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    const Component* c = o.ComponentAt(i);
    auto* element = dynamic_cast<const LayoutElement*>(c);
    if (!element || !c->IsActiveAndEnabled()) continue;
    const Vector2 preferred = element->PreferredSize();
    if (preferred.x >= 0) size.x = preferred.x;
    if (preferred.y >= 0) size.y = preferred.y;
    break;
  }
  return {AtLeastZero(size.x), AtLeastZero(size.y)};
}

void LinearGroup::MarkDirty() {
  if (auto* rect = GetComponent<LayoutRect>()) LayoutSystem::Of(GetEngine()).MarkChanged(*rect);
}

void LinearGroup::SetPadding(Padding p) {
  for (float v : {p.left, p.right, p.top, p.bottom}) CheckFinite(v, "SetPadding", Owner().Name());
  padding_ = p;
  MarkDirty();
}

void LinearGroup::SetSpacing(float s) {
  spacing_ = CheckFinite(s, "SetSpacing", Owner().Name());
  MarkDirty();
}

void LinearGroup::SetAlignment(Alignment a) {
  alignment_ = a;
  MarkDirty();
}

void LinearGroup::SetControlsChildSize(bool on) {
  controlSize_ = on;
  MarkDirty();
}

void LinearGroup::SetExpandsChildren(bool on) {
  expand_ = on;
  MarkDirty();
}

void LinearGroup::OnEnable() {
  MarkDirty();
}
void LinearGroup::OnDisable() {
  MarkDirty();
}
void LinearGroup::OnTransformChildrenChanged() {
  MarkDirty();
}

// Sums the preferred sizes along the main axis and takes the largest across it. A column of three
// children 20 high, with spacing 5 and padding 10 above and below, needs 60 + 10 + 20 = 90.
Vector2 LinearGroup::Needed() const {
  float along = 0, across = 0;
  int n = 0;
  for (LayoutRect* child : LaidOutChildren(GetTransform())) {
    const Vector2 s = PreferredSizeOf(*child);
    along += vertical_ ? s.y : s.x;
    across = std::max(across, vertical_ ? s.x : s.y);
    ++n;
  }
  if (n > 1) along += spacing_ * static_cast<float>(n - 1);
  const float padX = padding_.left + padding_.right, padY = padding_.top + padding_.bottom;
  return vertical_ ? Vector2{across + padX, along + padY} : Vector2{along + padX, across + padY};
}

float LinearGroup::PreferredWidth() const {
  return Needed().x;
}
float LinearGroup::PreferredHeight() const {
  return Needed().y;
}

void LinearGroup::ApplyLayout() {
  auto* self = GetComponent<LayoutRect>();
  if (!self) return;
  const Rect area = self->LocalRect();
  const float innerW = AtLeastZero(area.width) - padding_.left - padding_.right;
  const float innerH = AtLeastZero(area.height) - padding_.top - padding_.bottom;
  const Vector2 share = AlignmentShare(alignment_);
  const std::vector<LayoutRect*> children = LaidOutChildren(GetTransform());

  // Sizes first, so the main-axis total below is the final one.
  for (LayoutRect* child : children) {
    if (!controlSize_ && !expand_) break;
    Vector2 size = child->Size();
    const Vector2 preferred = PreferredSizeOf(*child);
    if (controlSize_) (vertical_ ? size.y : size.x) = vertical_ ? preferred.y : preferred.x;
    if (expand_) (vertical_ ? size.x : size.y) = vertical_ ? AtLeastZero(innerW) : AtLeastZero(innerH);
    // A changed size queues this group again through the child's MarkLayout(). Once the sizes
    // repeat, SetSize() returns early and the marking stops.
    child->SetSize(size);
  }
  float total = 0;
  for (LayoutRect* child : children) {
    const Vector2 s = child->Size();
    total += AtLeastZero(vertical_ ? s.y : s.x);
  }
  // Without the check, size() - 1 on an empty list would wrap to a huge unsigned number.
  if (children.size() > 1) total += spacing_ * static_cast<float>(children.size() - 1);

  // Offsets from the inner area's top-left corner; y grows downwards here.
  float cursor = vertical_ ? (innerH - total) * share.y : (innerW - total) * share.x;
  // The cursor starts at the aligned share of the free room: 100 inside, 60 used and share 1 start
  // it at 40. Children that need more than the inner size make it negative unless the share is 0.
  for (LayoutRect* child : children) {
    const Vector2 size{AtLeastZero(child->Size().x), AtLeastZero(child->Size().y)};
    float left, top;
    if (vertical_) {
      left = (innerW - size.x) * share.x;
      top = cursor;
      cursor += size.y + spacing_;
    } else {
      left = cursor;
      top = (innerH - size.y) * share.y;
      cursor += size.x + spacing_;
    }
    // A local position is where the child's pivot sits, with y upwards, hence YMax() and 1 -
    // pivot.y. With the inner top edge at 50, a first child 20 high with pivot 0.5 lands at y =
    // 40.
    const Vector2 pivot = child->Pivot();
    const float x = area.x + padding_.left + left + pivot.x * size.x;
    const float y = area.YMax() - padding_.top - top - (1 - pivot.y) * size.y;
    Transform& t = child->GetTransform();
    const Vector3 local = t.LocalPosition();
    if (local.x != x || local.y != y) t.SetLocalPosition({x, y, local.z});
  }
}

void FitToContent::MarkDirty() {
  if (auto* rect = GetComponent<LayoutRect>()) LayoutSystem::Of(GetEngine()).MarkDirty(*rect);
}

void FitToContent::SetFitsWidth(bool on) {
  fitWidth_ = on;
  MarkDirty();
}

void FitToContent::SetFitsHeight(bool on) {
  fitHeight_ = on;
  MarkDirty();
}

void FitToContent::OnEnable() {
  MarkDirty();
}

void FitToContent::ApplyLayout() {
  auto* self = GetComponent<LayoutRect>();
  if (!self || (!fitWidth_ && !fitHeight_)) return;
  // On an axis without a preference this is the current size, raised to zero if negative.
  const Vector2 preferred = PreferredSizeOf(*self);
  Vector2 size = self->Size();
  if (fitWidth_) size.x = preferred.x;
  if (fitHeight_) size.y = preferred.y;
  if (size != self->Size()) self->SetSize(size);
}

}  // namespace engine
