/*
 * Places cells and sizes the content from prefix sums of a per-index height list, and falls back
 * to the base table's uniform layout when the table is not vertical or the list is empty.
 * SetHeightList rebuilds the sums but touches no cell, so it comes before ReLoad or AddItem, or
 * before UpdateContentHeight for cells already shown. The refresh runs in the base class, which
 * calls the overrides here for position, filler and line index.
 */
#include "framework/ui/table/different_heights_table_view.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

using engine::LayoutRect;
using engine::Vector2;
using engine::Vector3;

void DifferentHeightsTableView::SetHeightList(std::vector<float> list) {
  heightList = std::move(list);
  // Holds one entry more than the list: heights 10, 20, 30 give 0, 10, 30, 60. A negative height
  // makes the sums fall, which rules out the binary search.
  prefix_.assign(1, 0.0f);
  prefix_.reserve(heightList.size() + 1);
  rising_ = true;
  float sum = 0;
  for (float h : heightList) {
    if (h < 0) rising_ = false;
    sum += h;
    prefix_.push_back(sum);
  }
}

float DifferentHeightsTableView::GetItemHeightByIndex(int dataIndex) const {
  if (heightList.empty()) return cellHeight;
  if (dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= heightList.size())
    throw std::out_of_range("GetItemHeightByIndex failed for 'dataIndex': beyond the height list");
  return heightList[static_cast<std::size_t>(dataIndex)];
}

float DifferentHeightsTableView::HeightsBefore(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) > heightList.size())
    throw std::out_of_range("GetItemHeightByIndex failed for 'dataIndex': beyond the height list");
  return prefix_[static_cast<std::size_t>(n)];
}

Vector3 DifferentHeightsTableView::GetLocalPositionByIndex(int i) const {
  if (!UsesHeights()) return RecyclingTable::GetLocalPositionByIndex(i);
  Vector3 p = RecyclingTable::GetLocalPositionByIndex(i);
  const int row = i / (maxPerLine < 1 ? 1 : maxPerLine);
  // With those heights, one cell per line, a space of 5 and a top margin of 2, index 2 lies at -(2
  // * 5) - 2 - 30 = -42.
  p.y = -(row * cellHeightSpace) - marginTop - HeightsBefore(i);
  return p;
}

int DifferentHeightsTableView::GetCurScrollPerLineIndex() const {
  if (!UsesHeights()) return RecyclingTable::GetCurScrollPerLineIndex();
  const LayoutRect* rect = content.Get();
  if (!rect) return 0;
  const float y = rect->AnchoredPosition().y;
  std::size_t k = 0;
  if (rising_) {
    // The first bottom (prefix_[k + 1]) beyond y.
    auto it = std::upper_bound(prefix_.begin() + 1, prefix_.end(), y);
    if (it == prefix_.end()) return 0;
    k = static_cast<std::size_t>(it - prefix_.begin()) - 1;
  } else {
    for (k = 0; k < heightList.size() && !(prefix_[k + 1] > y); ++k) {
    }
    if (k == heightList.size()) return 0;
  }
  // Steps back one, so the item above the first match stays in the window: with sums 0, 10, 30, 60
  // and y = 35, k is 2 and the result 1.
  return k > 0 ? static_cast<int>(k) - 1 : 0;
}

void DifferentHeightsTableView::SetUpdateContentSize(bool needResetPos) {
  LayoutRect* rect = content.Get();
  if (!rect) return;
  if (UsesHeights()) {
    const int lines =
        static_cast<int>(std::ceil(static_cast<float>(dataCount) / static_cast<float>(maxPerLine))) + extraViewCount;
    rect->SetHeight(prefix_.back() + cellHeightSpace * (lines - 1) + marginTop + marginBottom);
  } else {
    // The qualified call matters: the virtual one would come back to this function without end.
    RecyclingTable::SetUpdateContentSize();
  }
  if (needResetPos) rect->SetAnchoredPosition({0, 0});
}

void DifferentHeightsTableView::SetPostion(TableCell& cell, int endDataIndex) {
  if (cell.index < 0) return;
  PlaceRect(cell);
  if (auto* rect = cell.GetComponent<LayoutRect>()) rect->SetSize({cellWidth, GetItemHeightByIndex(cell.index)});
  CallFiller(cell, endDataIndex);
}

void DifferentHeightsTableView::CallFiller(TableCell& cell, int) {
  const bridge::LuaFunction fn = updateFunc;
  fn.Call(&cell.Owner(), cell.index);
}

void DifferentHeightsTableView::AfterCellWait() {
  if (!coroutineEndFunc.IsAlive()) return;
  // Cleared before the call: the notification is one-shot even if the script sets it again from inside.
  const bridge::LuaFunction fn = std::exchange(coroutineEndFunc, bridge::LuaFunction());
  fn.Call();
}

void DifferentHeightsTableView::ReLoad(int count, std::optional<int> startIndex) {
  // Refused before the base destroys any cell, so the table keeps what it shows.
  if (!startIndex && !heightList.empty() && heightList.size() != static_cast<std::size_t>(count)) {
    Log::error("cell高度列表长度不匹配");
    Log::debugFormat("dataCount: {0}, listItem.Count: {1}", count, listItem.size());
    return;
  }
  RecyclingTable::ReLoad(count, startIndex);
}

void DifferentHeightsTableView::AddItem(int dataIndex) {
  if (dataIndex < 0 || dataIndex > dataCount) return;
  Prune();
  // A height list in use must already cover the new item, or filling its cell throws out_of_range.
  ++dataCount;
  SetUpdateContentSize(false);
  RestartRefresh(GetCurScrollPerLineIndex());
}

void DifferentHeightsTableView::DelItem(int dataIndex) {
  if (dataIndex < 0 || dataIndex >= dataCount) return;
  Prune();
  // Renumbers the later cells but does not move them; UpdateContentHeight places them and resizes
  // the content.
  TakeOutCell(dataIndex);
  RestartRefresh(GetCurScrollPerLineIndex());
}

void DifferentHeightsTableView::UpdateContentHeight() {
  Prune();
  // A copy of handles, because SetPostion runs the script, which may change listItem or destroy a
  // cell.
  const std::vector<engine::Handle<TableCell>> cells = listItem;
  for (const auto& h : cells) {
    if (TableCell* c = h.Get()) SetPostion(*c, 0);
  }
  SetUpdateContentSize(false);
}

}  // namespace CorvaneFramework
