// The component every cell of a recycling table carries: the data index the cell shows, -1 while it waits
// in the reuse queue. Each table kind has its own cell class so that scripts can tell them apart.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace CorvaneFramework {

class TableCell : public engine::Component {
 public:
  int index = -1;
  int Index() const { return index; }
  void SetIndex(int i) { index = i; }
};

class TableViewItem final : public TableCell {
 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TableViewItem>(); }
};

class TableViewExtendItem final : public TableCell {
 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TableViewExtendItem>(); }
};

class DifferentHeightsTableViewItem final : public TableCell {
 protected:
  std::unique_ptr<engine::Component> Clone() const override {
    return CloneAs<DifferentHeightsTableViewItem>();
  }
};

}  // namespace CorvaneFramework
