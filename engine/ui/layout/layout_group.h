// Layout groups: a Row places the active child rectangles left to right, a Column top to bottom, in sibling
// order, inside the padding and with the spacing between them; the alignment says where the children sit
// when they take less room than the rectangle offers. A group can also set its children's sizes: their
// preferred size along the main axis (control) and the full inner size across it (expand). Its own
// preferred size is what its children need, which a FitToContent on the same object can take.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

class LayoutRect;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  constexpr bool operator==(const Padding&) const = default;
};

// Where children sit in the free room: rows of the grid top to bottom, columns left to right.
enum class Alignment {
  kTopLeft,
  kTop,
  kTopRight,
  kLeft,
  kCenter,
  kRight,
  kBottomLeft,
  kBottom,
  kBottomRight
};

// The size a child asks of a group: a LayoutElement's preference where it has one, else its current
// size; negative sizes count as zero.
Vector2 PreferredSizeOf(const LayoutRect& rect);

class LinearGroup : public Component, public LayoutController, public LayoutElement {
 public:
  LinearGroup(const LinearGroup&) = default;

  Padding GetPadding() const { return padding_; }
  void SetPadding(Padding p);
  float Spacing() const { return spacing_; }
  void SetSpacing(float s);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a);
  // Children get their preferred size along the main axis.
  bool ControlsChildSize() const { return controlSize_; }
  void SetControlsChildSize(bool on);
  // Children fill the inner size across the main axis.
  bool ExpandsChildren() const { return expand_; }
  void SetExpandsChildren(bool on);

  // Lays the children out now, whatever is dirty.
  void ApplyLayout() override;
  float PreferredWidth() const override;
  float PreferredHeight() const override;
  Vector2 PreferredSize() const override { return Needed(); }

 protected:
  explicit LinearGroup(bool vertical) : vertical_(vertical) {}
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformChildrenChanged() override;
  void MarkDirty();

 private:
  Vector2 Needed() const;
  bool vertical_;
  Padding padding_;
  float spacing_ = 0;
  Alignment alignment_ = Alignment::kTopLeft;
  bool controlSize_ = false;
  bool expand_ = false;
};

class Row : public LinearGroup {
 public:
  Row() : LinearGroup(false) {}
  Row(const Row&) = default;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Row>(); }
};

class Column : public LinearGroup {
 public:
  Column() : LinearGroup(true) {}
  Column(const Column&) = default;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Column>(); }
};

// Sizes its rectangle to the preferred size of its object (a group's, a text's) on the chosen axes.
class FitToContent : public Component, public LayoutController {
 public:
  FitToContent() = default;
  FitToContent(const FitToContent&) = default;

  bool FitsWidth() const { return fitWidth_; }
  void SetFitsWidth(bool on);
  bool FitsHeight() const { return fitHeight_; }
  void SetFitsHeight(bool on);

  void ApplyLayout() override;
  int LayoutStage() const override { return 1; }

 protected:
  void OnEnable() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<FitToContent>(); }

 private:
  void MarkDirty();
  bool fitWidth_ = false;
  bool fitHeight_ = false;
};

// Clips what is below it to its rectangle: children outside it are not hit by the pointer (and, once
// drawn, not drawn). Scroll viewports carry one.
class ClipRect : public Component {
 public:
  ClipRect() = default;
  ClipRect(const ClipRect&) = default;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<ClipRect>(); }
};

}  // namespace engine
