// The recycling table: a scroll container's content holds a window of `viewCount` lines of cells made from
// one template; cells leaving the window wait in a queue and are handed to the next data index entering
// it, and the refresh routine makes or takes at most one cell per frame, so a big fill or a fast scroll
// spreads its cost (and its script filler calls) over frames. Scripts own the data: the table knows only
// the item count and asks the filler to fill a cell for a data index.
//
// Layout: a vertical table fills each row left to right and rows downward, the first column flush with
// the content's left edge; a horizontal table fills each column top to bottom and columns to the right.
// The line step is the cell length plus the gap on the scroll axis; margins shift cells but do not take
// part in the line index.
//
// The refresh runs in the widget's update: starting it runs its first step inside the operation that
// starts it, and each later step one frame after a cell was made. It needs no frame routine of its own, so
// moving the window allocates nothing.
//
// The variants (the table over the scaled-drag container, the table of cells of different heights) derive
// from this class and change only the hooks below.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"
#include "engine/ui/signal.h"
#include "framework/ui/table/table_cell.h"

namespace CorvaneFramework {

enum class Arrangement { Horizontal = 0, Vertical = 1 };

class RecyclingTable : public engine::Component {
 public:
  RecyclingTable() = default;
  RecyclingTable(const RecyclingTable& other);
  ~RecyclingTable() override;

  // Script-visible settings and state, in the order scripts know them.
  Arrangement arrangement = Arrangement::Vertical;
  bridge::LuaFunction SetItemCall;  // a slot for scripts; the table never calls it
  int maxPerLine = 1;
  float cellWidthSpace = 0;
  float cellHeightSpace = 0;
  int viewCount = 5;
  int extraViewCount = 0;
  int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  bool isScrollRefresh = true;
  engine::Handle<engine::Scroller> scroller;
  engine::Handle<engine::LayoutRect> content;
  engine::Handle<engine::SceneObject> itemPrefab;
  float cellWidth = 100, cellHeight = 100;
  int dataCount = 0;
  int curScrollPerLineIndex = -1;
  float offx = 0, offy = 0;
  std::vector<engine::Handle<TableCell>> listItem;   // live cells, in the order they were taken
  std::deque<engine::Handle<TableCell>> unUseItem;    // cells waiting for reuse, oldest first
  bridge::LuaFunction updateFunc;

  bool Vertical() const { return arrangement == Arrangement::Vertical; }

  void InitTableView(engine::SceneObject* prefab, int maxCount, bridge::LuaFunction fn,
                     std::optional<int> startIndex = std::nullopt);
  virtual void InitList(int count, std::optional<int> startIndex = std::nullopt);
  virtual void ReLoad(int count, std::optional<int> startIndex = std::nullopt);
  void ReloadData();
  void ReloadData(int position);
  virtual void AddItem(int dataIndex);
  virtual void DelItem(int dataIndex);
  engine::SceneObject* GetItem(int position);
  int IndexOf(const engine::SceneObject* cell);
  virtual engine::Vector3 GetLocalPositionByIndex(int dataIndex) const;
  float GetScrollPosition() const;
  void ScrollToPosition(float pos, float time);
  virtual int GetCurScrollPerLineIndex() const;
  // Starts the refresh at `line` in place of the running one.
  void SetUpdateRectItem(int line);
  bool IsRefreshing() const { return refresh_.running; }

  // The steps the operations are made of, public for the variants and for tests.
  bool CheckArgeIsNull();
  void SetDataCount(int count);
  virtual void SetUpdateContentSize();
  bool IsExistDataByDataIndex(int dataIndex) const;

 protected:
  // What differs between the table kinds.
  virtual TableCell* AttachCell(engine::SceneObject& cell) = 0;
  virtual const char* CopyErrorText() const = 0;
  virtual void SetPostion(TableCell& cell, int endDataIndex);
  // Without a filler call (re-placing after a removal).
  virtual void SetPosition(TableCell& cell);
  virtual void CallFiller(TableCell& cell, int endDataIndex);
  // Called after each one-frame wait that followed a made cell.
  virtual void AfterCellWait() {}
  // Whether scrolling may start a refresh.
  virtual bool RefreshesOnScroll() const { return isScrollRefresh; }
  // The variable-height table starts its routine even on an inactive object (where the start is refused).
  virtual bool StartsOnlyWhenActive() const { return true; }
  // Where a fill with a start line puts the content.
  virtual void MoveContentToLine(int line);
  // How a fill or reload sizes the content at its end.
  virtual void SizeAfterFill() { SetUpdateContentSize(); }
  virtual engine::Scroller* FindScroller() const;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override { StopRefresh(); }
  void OnDestroy() override;

  // Stops the running refresh and, when allowed, starts one at `line`; its first step runs here, so an
  // error of the filler in it reaches the caller.
  void RestartRefresh(int line);
  void StopRefresh();
  void ListenToScroll();
  void StopListening();
  void OnValueChanged(engine::Vector2 normalized);
  // Drops cells a script destroyed.
  void Prune();
  void CheckPerLine(const char* operation) const;
  engine::SceneObject* AddChild();
  void CreateItem(int dataIndex, int endDataIndex);
  // Steps shared by both removals: the cell of `dataIndex` leaves the live list (queued or destroyed) and
  // the cells above it are renumbered.
  void TakeOutCell(int dataIndex);
  void PlaceRect(TableCell& cell) const;

 private:
  // Steps 2 and 3 of a refresh: the window and the cells that leave it.
  void BeginRefresh();
  // Walks the window up to the next cell it makes (then waits a frame) or to its end.
  void ContinueRefresh();

  struct Refresh {
    bool running = false;
    bool waitFirst = false;  // a window above line 0 waits a frame before it starts
    bool madeCell = false;   // the last step made a cell; the next one follows the one-frame wait
    int line = 0, next = 0, end = 0;
    unsigned generation = 0;  // changes with every start and stop, so a step knows it was replaced
  };
  Refresh refresh_;
  engine::ListenerId listener_ = 0;
  engine::TweenId scrollTween_ = 0;
};

}  // namespace CorvaneFramework
