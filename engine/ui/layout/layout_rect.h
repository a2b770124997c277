// The rectangle of a UI object, placed in its parent's rectangle.
//
// Anchors (low and high, each 0..1 of the parent's size) mark a point or a span of the parent; the
// rectangle's size is that span plus `SizeBeyondAnchors()`; the pivot (0..1 of the own size) is the point
// that sits at the anchored position, measured from the anchor reference point (the anchors blended by the
// pivot). The anchored position is the transform's local position seen from that reference point: both are
// one value, so moving the transform moves the anchored position and the other way round.
//
// Changing a rectangle's size, anchors or pivot moves its descendants at once so that each keeps its own
// anchored position. Sizes may be negative; they are kept as given and a rectangle with a non-positive width
// or height is empty (never hit, laid out as zero). Non-finite values are refused with std::invalid_argument.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera;
class CloneMap;

// An axis-aligned rectangle: position of the low corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vector2 Min() const { return {x, y}; }
  constexpr Vector2 Max() const { return {x + width, y + height}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  constexpr bool IsEmpty() const { return !(width > 0) || !(height > 0); }
  // Edges included, so a point on a shared border hits both neighbours rather than neither.
  constexpr bool Contains(Vector2 p) const {
    return !IsEmpty() && p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

// Components that make their object's rectangle a target of the pointer hit test (graphics do).
class PickTarget {
 public:
  virtual ~PickTarget() = default;
  virtual bool IsPickable() const = 0;
};

class LayoutRect : public Component {
 public:
  LayoutRect() = default;
  // Copies settings; the copy's anchored position is read from its own transform.
  LayoutRect(const LayoutRect& other)
      : Component(other),
        anchorLow_(other.anchorLow_),
        anchorHigh_(other.anchorHigh_),
        pivot_(other.pivot_),
        sizeBeyond_(other.sizeBeyond_),
        pickable_(other.pickable_) {}

  Vector2 AnchorLow() const { return anchorLow_; }
  void SetAnchorLow(Vector2 a);
  Vector2 AnchorHigh() const { return anchorHigh_; }
  void SetAnchorHigh(Vector2 a);
  // Both anchors at once (a point when equal).
  void SetAnchors(Vector2 low, Vector2 high);
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 p);
  // The size minus the anchor span.
  Vector2 SizeBeyondAnchors() const { return sizeBeyond_; }
  void SetSizeBeyondAnchors(Vector2 s);

  // The size: the anchor span of the parent's size plus the size beyond the anchors.
  Vector2 Size() const;
  // Keeps the anchors and changes the size beyond them so that Size() becomes `size`.
  void SetSize(Vector2 size);
  void SetWidth(float width) { SetSize({width, Size().y}); }
  void SetHeight(float height) { SetSize({Size().x, height}); }
  // In the object's own space: the low corner at -pivot * size.
  Rect LocalRect() const;
  bool IsEmpty() const { return LocalRect().IsEmpty(); }

  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  // The point of the parent's space the anchored position is measured from.
  Vector2 AnchorReference() const;

  // World positions of the corners: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> WorldCorners() const;
  // The screen point in the rectangle's own space, where the line of sight through it meets the
  // rectangle's plane: with a camera, along the camera's ray; without one, straight along the world Z axis
  // (screen pixels are world units for overlay canvases). Nullopt when the line misses the plane.
  std::optional<Vector2> ScreenToLocal(Vector2 screen, const Camera* camera = nullptr) const;
  bool ContainsScreenPoint(Vector2 screen, const Camera* camera = nullptr) const;
  // Where a local point of this rectangle is on the screen.
  Vector2 LocalToScreen(Vector2 local, const Camera* camera = nullptr) const;

  // Whether the pointer hit test finds this rectangle: its own flag, or a component of its object that is a
  // pickable PickTarget. The rectangle must also be non-empty and its object active.
  bool PickableSelf() const { return pickable_; }
  void SetPickable(bool on) { pickable_ = on; }
  bool IsPicked() const;

  // The rectangle of the parent object, or null when it has none.
  LayoutRect* ParentRect() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<LayoutRect>(); }

 private:
  template <class F>
  void Reshape(F&& change);
  void MarkLayout();

  Vector2 anchorLow_{0.5f, 0.5f};
  Vector2 anchorHigh_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeBeyond_{100, 100};
  bool pickable_ = false;
  // The anchored position as last written, kept while the transform is unchanged so that what was
  // written reads back exactly rather than through the rounding of local minus reference.
  mutable Vector2 anchored_;
  mutable std::uint64_t anchoredVersion_ = ~std::uint64_t{0};
};

}  // namespace engine
