// A recycling table whose cells, in a vertical table, may each have their own height (chat logs, mail):
// the script gives one height per data index. Positions and the line index come from prefix sums of the
// heights (summed in list order, so they equal a running sum), so their cost does not depend on where the
// table is scrolled. A one-shot notification tells the script when its refresh has produced a cell.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "bridge/lua_function.h"
#include "framework/ui/table/recycling_table.h"

namespace CorvaneFramework {

class DifferentHeightsTableView final : public RecyclingTable {
 public:
  bridge::LuaFunction coroutineEndFunc;

  const std::vector<float>& HeightList() const { return heightList; }
  void SetHeightList(std::vector<float> list);
  float GetItemHeightByIndex(int dataIndex) const;
  void UpdateContentHeight();
  void SetCoroutineEndFunc(bridge::LuaFunction fn) { coroutineEndFunc = std::move(fn); }

  void ReLoad(int count, std::optional<int> startIndex = std::nullopt) override;
  void AddItem(int dataIndex) override;
  void DelItem(int dataIndex) override;
  engine::Vector3 GetLocalPositionByIndex(int dataIndex) const override;
  int GetCurScrollPerLineIndex() const override;
  void SetUpdateContentSize() override { SetUpdateContentSize(false); }
  void SetUpdateContentSize(bool needResetPos);

 protected:
  TableCell* AttachCell(engine::SceneObject& cell) override {
    return cell.AddComponent<DifferentHeightsTableViewItem>();
  }
  const char* CopyErrorText() const override { return "异常 TableView AddChild(goPrefab = null  || parent = null)"; }
  void SetPostion(TableCell& cell, int endDataIndex) override;
  void CallFiller(TableCell& cell, int endDataIndex) override;
  void AfterCellWait() override;
  bool RefreshesOnScroll() const override { return true; }
  bool StartsOnlyWhenActive() const override { return false; }
  void MoveContentToLine(int) override {}
  void SizeAfterFill() override { SetUpdateContentSize(true); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<DifferentHeightsTableView>(); }

 private:
  bool UsesHeights() const { return Vertical() && !heightList.empty(); }
  // The sum of the heights of data indexes 0 .. n - 1.
  float HeightsBefore(int n) const;
  std::vector<float> heightList;
  std::vector<float> prefix_{0};  // prefix_[k] = heightList[0] + ... + heightList[k - 1]
  bool rising_ = true;            // no negative height, so the prefix sums can be searched
};

}  // namespace CorvaneFramework
