/*
 * Shows a long list with a small set of cells: a window of lines gets cells, and those that leave
 * it are reused for data coming in. InitList and ReLoad set the count, the content and the scroll
 * listener, and RestartRefresh opens the window and makes the first missing cell; OnUpdate adds
 * the others, at most one per update. A scroll to another line restarts this through
 * OnValueChanged. Shown cells sit in listItem, spares in unUseItem, and refresh_.generation tells
 * running code that a script callback has replaced or stopped its refresh.
 */
#include "framework/ui/table/recycling_table.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

using engine::Handle;
using engine::LayoutRect;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Takes over the settings but no running state: cells, data count, scroller, content and refresh
// start at their defaults, and OnCreate looks up the copy's own scroller and content.
RecyclingTable::RecyclingTable(const RecyclingTable& other)
    : engine::Component(other),
      arrangement(other.arrangement),
      SetItemCall(other.SetItemCall),
      maxPerLine(other.maxPerLine),
      cellWidthSpace(other.cellWidthSpace),
      cellHeightSpace(other.cellHeightSpace),
      viewCount(other.viewCount),
      extraViewCount(other.extraViewCount),
      marginLeft(other.marginLeft),
      marginRight(other.marginRight),
      marginTop(other.marginTop),
      marginBottom(other.marginBottom),
      isScrollRefresh(other.isScrollRefresh),
      itemPrefab(other.itemPrefab),
      cellWidth(other.cellWidth),
      cellHeight(other.cellHeight),
      updateFunc(other.updateFunc) {}

RecyclingTable::~RecyclingTable() = default;

engine::Scroller* RecyclingTable::FindScroller() const { return GetComponent<engine::Scroller>(); }

void RecyclingTable::OnCreate() {
  if (!scroller) scroller = FindScroller();
  if (!content) {
    if (engine::Transform* t = GetTransform().Find("Viewport/Content")) content = t->Owner().GetComponent<LayoutRect>();
  }
  if (!content && scroller) content = scroller->Content();
  engine::Scroller* s = scroller.Get();
  LayoutRect* rect = content.Get();
  if (s && rect && !s->Content()) s->SetContent(rect);
  if (rect) {
    if (auto* own = GetComponent<LayoutRect>()) rect->SetSize(own->Size());
  }
}

void RecyclingTable::OnDestroy() {
  StopListening();
  if (scrollTween_) engine::Tweens::Of(GetEngine()).Kill(scrollTween_);
}

bool RecyclingTable::CheckArgeIsNull() {
  LayoutRect* rect = content.Get();
  if (!rect) {
    Log::error("content null");
    return false;
  }
  if (!scroller) {
    Log::error("scroller null");
    return false;
  }
  SceneObject* prefab = itemPrefab.Get();
  if (!prefab) {
    Log::error("itemPrefab null");
    return false;
  }
  if (auto* templ = prefab->GetComponent<LayoutRect>()) {
    const Vector2 size = templ->Size();
    cellWidth = size.x;
    cellHeight = size.y;
  }
  const Vector2 contentSize = rect->Size();
  // Offset of the first column or row from the content's middle: a content 300 wide with cells of
  // 100 gives offx = -100, and one 400 high gives offy = 150.
  offx = (contentSize.x - cellWidth) * -0.5f;
  offy = (contentSize.y - cellHeight) * 0.5f;
  return true;
}

void RecyclingTable::CheckPerLine(const char* operation) const {
  if (maxPerLine < 1) throw std::invalid_argument(std::string(operation) + " failed for 'maxPerLine': must be 1 or more");
}

void RecyclingTable::SetDataCount(int count) {
  if (count == dataCount) return;
  dataCount = count;
  LayoutRect* rect = content.Get();
  if (!rect) return;
  // Top centre or left middle, so the content's start stays in place while it grows down or to the
  // right.
  const Vector2 corner = Vertical() ? Vector2{0.5f, 1} : Vector2{0, 0.5f};
  // The content keeps its size through the re-anchoring: the cells are measured against it.
  const Vector2 size = rect->Size();
  rect->SetAnchors(corner, corner);
  rect->SetPivot(corner);
  rect->SetSize(size);
}

void RecyclingTable::SetUpdateContentSize() {
  LayoutRect* rect = content.Get();
  if (!rect) return;
  // Rounded up so a part-filled line counts: 10 items at 3 per line make 4 lines, and with height
  // 50, space 5 and no extra lines or margins the content is 4 * 50 + 3 * 5 = 215 high.
  const int lines = static_cast<int>(std::ceil(static_cast<float>(dataCount) / static_cast<float>(maxPerLine))) +
                    extraViewCount;
  if (Vertical()) {
    rect->SetHeight(cellHeight * lines + cellHeightSpace * (lines - 1) + marginTop + marginBottom);
  } else {
    rect->SetWidth(cellWidth * lines + cellWidthSpace * (lines - 1) + marginLeft + marginRight);
  }
}

Vector3 RecyclingTable::GetLocalPositionByIndex(int i) const {
  const int per = maxPerLine < 1 ? 1 : maxPerLine;
  if (Vertical()) {
    // Fills across, then down: at 3 per line, index 7 is column 1 of row 2. With cells 100 by 50,
    // spaces 10 and 5, offx = -100 and no margins it lands at (10, -110).
    const int c = i % per, r = i / per;
    return {offx + c * (cellWidth + cellWidthSpace) + marginLeft, -r * (cellHeight + cellHeightSpace) - marginTop, 0};
  }
  const int c = i / per, r = i % per;
  return {c * (cellWidth + cellWidthSpace) + marginLeft, offy - r * (cellHeight + cellHeightSpace) - marginTop, 0};
}

void RecyclingTable::PlaceRect(TableCell& cell) const {
  if (auto* rect = cell.GetComponent<LayoutRect>()) {
    const Vector2 corner = Vertical() ? Vector2{0.5f, 1} : Vector2{0, 0.5f};
    // A reused cell is already anchored; re-anchoring would reshape it for nothing.
    if (rect->AnchorLow() != corner || rect->AnchorHigh() != corner) rect->SetAnchors(corner, corner);
    if (rect->Pivot() != corner) rect->SetPivot(corner);
  }
  cell.GetTransform().SetLocalPosition(GetLocalPositionByIndex(cell.index));
}

// Places the cell and then has the script fill it, where SetPosition just places it. An index of
// -1 marks a spare cell, which both leave alone.
void RecyclingTable::SetPostion(TableCell& cell, int endDataIndex) {
  if (cell.index < 0) return;
  PlaceRect(cell);
  CallFiller(cell, endDataIndex);
}

void RecyclingTable::SetPosition(TableCell& cell) {
  if (cell.index < 0) return;
  PlaceRect(cell);
}

void RecyclingTable::CallFiller(TableCell& cell, int endDataIndex) {
  // Held by value: the filler may replace the table's reference while it runs.
  const bridge::LuaFunction fn = updateFunc;
  fn.Call(&cell.Owner(), cell.index, endDataIndex);
}

int RecyclingTable::GetCurScrollPerLineIndex() const {
  const LayoutRect* rect = content.Get();
  if (!rect) return 0;
  const Vector2 at = rect->AnchoredPosition();
  const float step = Vertical() ? cellHeight + cellHeightSpace : cellWidth + cellWidthSpace;
  if (!(step > 0)) return 0;
  return static_cast<int>(std::floor(std::fabs(Vertical() ? at.y : at.x) / step));
}

// Drops handles whose cell has been destroyed. TakeOutCell, GetItem and others dereference entries
// without a test, so this has to run before them.
void RecyclingTable::Prune() {
  std::erase_if(listItem, [](const Handle<TableCell>& h) { return !h; });
  std::erase_if(unUseItem, [](const Handle<TableCell>& h) { return !h; });
}

bool RecyclingTable::IsExistDataByDataIndex(int dataIndex) const {
  for (const auto& h : listItem) {
    if (const TableCell* c = h.Get(); c && c->index == dataIndex) return true;
  }
  return false;
}

SceneObject* RecyclingTable::AddChild() {
  SceneObject* prefab = itemPrefab.Get();
  LayoutRect* parent = content.Get();
  if (!prefab || !parent) {
    Log::error(CopyErrorText());
    return nullptr;
  }
  SceneObject* copy = SceneObject::Clone(*prefab, &parent->GetTransform());
  copy->SetActive(true);
  return copy;
}

void RecyclingTable::CreateItem(int dataIndex, int endDataIndex) {
  TableCell* cell = nullptr;
  while (!cell && !unUseItem.empty()) {
    cell = unUseItem.front().Get();
    unUseItem.pop_front();
  }
  if (!cell) {
    SceneObject* copy = AddChild();
    if (!copy) return;
    cell = AttachCell(*copy);
  }
  // Set first, because placing and filling both read it. The handle is also taken before the
  // filler runs: if the script destroys the cell, an empty handle is recorded and later pruned.
  cell->index = dataIndex;
  const Handle<TableCell> handle(cell);
  try {
    SetPostion(*cell, endDataIndex);
  } catch (...) {
    // The cell is the table's either way; recorded, it is reused or destroyed like any other.
    listItem.push_back(handle);
    throw;
  }
  listItem.push_back(handle);
}

void RecyclingTable::BeginRefresh() {
  const int line = refresh_.line;
  curScrollPerLineIndex = line;
  const int start = line * maxPerLine;
  refresh_.end = (line + viewCount) * maxPerLine;
  for (std::size_t i = listItem.size(); i-- > 0;) {
    TableCell* cell = listItem[i].Get();
    if (!cell) {
      listItem.erase(listItem.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (cell->index < start || cell->index >= refresh_.end) {
      cell->index = -1;
      unUseItem.push_back(listItem[i]);
      listItem.erase(listItem.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // A window reaching above the first line shows only its lines from 0 on.
  refresh_.next = start < 0 ? 0 : start;
}

// Makes at most one cell per call, which spreads a large window over several frames; indexes past
// the data or already shown are skipped within the same call.
void RecyclingTable::ContinueRefresh() {
  const unsigned generation = refresh_.generation;
  while (refresh_.next < refresh_.end) {
    const int d = refresh_.next++;
    if (d >= dataCount || IsExistDataByDataIndex(d)) continue;
    try {
      CreateItem(d, refresh_.end);
    } catch (...) {
      if (generation == refresh_.generation) refresh_.running = false;
      throw;
    }
    // The filler may have started another refresh (or stopped this one): that one goes on, not this.
    if (generation == refresh_.generation) refresh_.madeCell = true;
    return;
  }
  refresh_.running = false;
}

// With five cells to make, RestartRefresh makes the first, four updates make the rest, and a fifth
// finds nothing left and ends the refresh. AfterCellWait runs an update after each cell; it may
// call a script that restarts or stops the refresh, hence the generation test.
void RecyclingTable::OnUpdate() {
  if (!refresh_.running) return;
  if (refresh_.waitFirst) {
    refresh_.waitFirst = false;
    BeginRefresh();
  } else if (refresh_.madeCell) {
    refresh_.madeCell = false;
    const unsigned generation = refresh_.generation;
    AfterCellWait();
    if (generation != refresh_.generation) return;
  }
  ContinueRefresh();
}

// The new generation tells a ContinueRefresh or OnUpdate still on the call stack that the refresh
// it was serving is over.
void RecyclingTable::StopRefresh() {
  refresh_.running = false;
  ++refresh_.generation;
}

void RecyclingTable::RestartRefresh(int line) {
  StopRefresh();
  if (!Owner().IsActiveInHierarchy()) {
    // Where the table would start even so, the start is refused as for any frame work of an inactive object.
    if (!StartsOnlyWhenActive()) {
      GetEngine().GetConsole().Error("StartRoutine failed for '" + Owner().Name() +
                                     "': the object is inactive or destroyed");
    }
    return;
  }
  refresh_.running = true;
  refresh_.madeCell = false;
  refresh_.line = line;
  refresh_.waitFirst = line < 0;
  if (refresh_.waitFirst) return;
  BeginRefresh();
  ContinueRefresh();
}

void RecyclingTable::SetUpdateRectItem(int line) {
  Prune();
  RestartRefresh(line);
}

void RecyclingTable::StopListening() {
  if (engine::Scroller* s = scroller.Get()) s->Moved().RemoveListener(listener_);
  listener_ = 0;
}

void RecyclingTable::ListenToScroll() {
  engine::Scroller* s = scroller.Get();
  if (!s) return;
  // The listener is held by the scroller, which may outlast the table, so it captures a handle and
  // not a bare this.
  Handle<RecyclingTable> self(this);
  listener_ = s->Moved().AddListener([self](Vector2 p) {
    if (RecyclingTable* t = self.Get()) t->OnValueChanged(p);
  });
}

void RecyclingTable::OnValueChanged(Vector2 p) {
  const float v = Vertical() ? p.y : p.x;
  if (v <= 0 || v >= 1) return;
  const int line = GetCurScrollPerLineIndex();
  if (line == curScrollPerLineIndex) return;
  StopRefresh();
  if (RefreshesOnScroll() && (!StartsOnlyWhenActive() || Owner().IsActiveInHierarchy())) {
    Prune();
    RestartRefresh(line);
  }
}

void RecyclingTable::MoveContentToLine(int line) {
  LayoutRect* rect = content.Get();
  if (!rect) return;
  if (Vertical()) {
    rect->SetAnchoredPosition({0, (cellHeight + cellHeightSpace) * line});
  } else {
    rect->SetAnchoredPosition({-(cellWidth + cellWidthSpace) * line, 0});
  }
}

void RecyclingTable::InitTableView(SceneObject* prefab, int maxCount, bridge::LuaFunction fn,
                                   std::optional<int> startIndex) {
  itemPrefab = prefab;
  updateFunc = std::move(fn);
  if (content && scroller && itemPrefab) InitList(maxCount, startIndex);
}

void RecyclingTable::InitList(int count, std::optional<int> startIndex) {
  CheckPerLine("InitList");
  if (!CheckArgeIsNull() || count <= 0) return;
  SetDataCount(count);
  unUseItem.clear();
  listItem.clear();
  StopRefresh();
  // startIndex counts lines, not items: 2 at 3 per line begins with data index 6.
  const int line = startIndex.value_or(0);
  if (startIndex) MoveContentToLine(line);
  // The listener and the size come after the first step, as the fill expects; a filler error still
  // leaves the table listening and sized.
  const auto finish = [this] {
    if (engine::Scroller* s = scroller.Get()) s->Moved().RemoveAllListeners();
    ListenToScroll();
    SizeAfterFill();
  };
  try {
    RestartRefresh(line);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void RecyclingTable::ReLoad(int count, std::optional<int> startIndex) {
  CheckPerLine("ReLoad");
  if (count < 0) count = 0;
  // Taken off before the content is re-anchored and scrolled back, so those moves do not reach
  // OnValueChanged while the cells are being replaced.
  if (engine::Scroller* s = scroller.Get()) s->Moved().RemoveAllListeners();
  listener_ = 0;
  CheckArgeIsNull();
  for (std::size_t i = listItem.size(); i-- > 0;) {
    if (TableCell* c = listItem[i].Get()) engine::Object::Destroy(&c->Owner());
  }
  for (const auto& h : unUseItem) {
    if (TableCell* c = h.Get()) engine::Object::Destroy(&c->Owner());
  }
  SetDataCount(count);
  unUseItem.clear();
  listItem.clear();
  // The window starts at line 0: show the start of the content (the top, or the left end).
  if (engine::Scroller* s = scroller.Get()) s->SetNormalizedPosition(Vertical() ? Vector2{1, 1} : Vector2{0, 1});
  StopRefresh();
  const int line = startIndex.value_or(0);
  if (startIndex) MoveContentToLine(line);
  const auto finish = [this] {
    SizeAfterFill();
    ListenToScroll();
  };
  try {
    RestartRefresh(line);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Fills the live cells again without moving them. Each handle is resolved in turn, since the
// filler may have destroyed a later cell.
void RecyclingTable::ReloadData() {
  Prune();
  // A copy: the filler may change the table.
  const std::vector<Handle<TableCell>> cells = listItem;
  for (const auto& h : cells) {
    if (TableCell* c = h.Get()) {
      const bridge::LuaFunction fn = updateFunc;
      fn.Call(&c->Owner(), c->index);
    }
  }
}

// The position is a place in listItem, which follows the order cells were filled and not their
// data; past the end nothing happens.
void RecyclingTable::ReloadData(int position) {
  if (position < 0) throw std::out_of_range("ReloadData failed for 'position': must be 0 or more");
  Prune();
  if (static_cast<std::size_t>(position) >= listItem.size()) return;
  TableCell* c = listItem[static_cast<std::size_t>(position)].Get();
  const bridge::LuaFunction fn = updateFunc;
  fn.Call(&c->Owner(), c->index);
}

void RecyclingTable::AddItem(int dataIndex) {
  if (dataIndex < 0 || dataIndex > dataCount) return;
  Prune();
  bool lastShown = false;
  for (std::size_t i = listItem.size(); i-- > 0;) {
    if (listItem[i]->index >= dataCount - 1) {
      lastShown = true;
      break;
    }
  }
  const bool noCells = listItem.empty();
  SetDataCount(dataCount + 1);
  // Unless the last item has a cell, or there are no cells at all, the count grows and the shown
  // cells stay untouched.
  if (!lastShown && !noCells) return;
  // Frees the new index for the refresh to fill: inserting at 2 among 5 items turns cells 2, 3 and
  // 4 into 3, 4 and 5.
  for (const auto& h : listItem) {
    if (h->index >= dataIndex) ++h->index;
  }
  RestartRefresh(GetCurScrollPerLineIndex());
}

void RecyclingTable::TakeOutCell(int dataIndex) {
  const std::size_t live = listItem.size();
  const int before = dataCount;
  SetDataCount(before - 1);
  for (std::size_t i = listItem.size(); i-- > 0;) {
    TableCell* cell = listItem[i].Get();
    if (cell->index == dataIndex) {
      const Handle<TableCell> h = listItem[i];
      listItem.erase(listItem.begin() + static_cast<std::ptrdiff_t>(i));
      // With fewer cells than items, say 5 for 20, another item can take this cell, so it becomes
      // a spare; when each item had one, it is destroyed.
      if (live < static_cast<std::size_t>(before)) {
        cell->index = -1;
        unUseItem.push_back(h);
      } else {
        engine::Object::Destroy(&cell->Owner());
      }
    } else if (cell->index > dataIndex) {
      --cell->index;
    }
  }
}

void RecyclingTable::DelItem(int dataIndex) {
  if (dataIndex < 0 || dataIndex >= dataCount) return;
  Prune();
  TakeOutCell(dataIndex);
  // The later cells now carry lower indexes and close the gap without a filler call; the refresh
  // then fills what is missing at the window's end.
  for (const auto& h : listItem) SetPosition(*h);
  RestartRefresh(GetCurScrollPerLineIndex());
}

SceneObject* RecyclingTable::GetItem(int position) {
  if (position < 0) throw std::out_of_range("GetItem failed for 'position': must be 0 or more");
  Prune();
  if (static_cast<std::size_t>(position) >= listItem.size()) return nullptr;
  return &listItem[static_cast<std::size_t>(position)]->Owner();
}

int RecyclingTable::IndexOf(const SceneObject* cell) {
  Prune();
  for (std::size_t i = 0; i < listItem.size(); ++i) {
    if (&listItem[i]->Owner() == cell) return static_cast<int>(i);
  }
  return -1;
}

float RecyclingTable::GetScrollPosition() const {
  engine::Scroller* s = scroller.Get();
  if (!s) return 0;
  return Vertical() ? s->VerticalNormalizedPosition() : s->HorizontalNormalizedPosition();
}

void RecyclingTable::ScrollToPosition(float pos, float time) {
  engine::Scroller* s = scroller.Get();
  if (!s) return;
  auto& tweens = engine::Tweens::Of(GetEngine());
  if (scrollTween_) tweens.Kill(scrollTween_);
  // Starts from the current position so the other axis keeps its value.
  Vector2 target = s->NormalizedPosition();
  (Vertical() ? target.y : target.x) = pos;
  scrollTween_ = tweens.ScrollTo(*s, target, time);
}

}  // namespace CorvaneFramework
