// The recycling table over the engine's scroll container, and its twin over the scaled-drag container.
#pragma once

#include <memory>

#include "engine/ui/scroll/scroller.h"
#include "framework/ui/table/recycling_table.h"

namespace CorvaneFramework {

class TableView final : public RecyclingTable {
 protected:
  TableCell* AttachCell(engine::SceneObject& cell) override { return cell.AddComponent<TableViewItem>(); }
  const char* CopyErrorText() const override { return "异常 TableView AddChild(goPrefab = null  || parent = null)"; }
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TableView>(); }
};

// A scroll container whose drag moves the content by the pointer's travel times `dragSensitivity`; the
// wheel is not scaled, and the inertia after release follows the content's actual (scaled) motion.
class ScrollRectExtend final : public engine::Scroller {
 public:
  float dragSensitivity = 1;

 protected:
  engine::Vector2 DragTravel(engine::Vector2 pointerTravel) const override {
    return pointerTravel * dragSensitivity;
  }
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ScrollRectExtend>(); }
};

class TableViewExtend final : public RecyclingTable {
 protected:
  TableCell* AttachCell(engine::SceneObject& cell) override { return cell.AddComponent<TableViewExtendItem>(); }
  const char* CopyErrorText() const override {
    return "异常 TableViewExtend AddChild(goPrefab = null  || parent = null)";
  }
  engine::Scroller* FindScroller() const override { return GetComponent<ScrollRectExtend>(); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TableViewExtend>(); }
};

}  // namespace CorvaneFramework
