// A small recycling table of equal cells in one column or one row: a ring of cell objects (one more than
// the view holds), where each data index always uses the same ring slot (index mod ring size), and the
// filler runs only when a slot changes data index. It follows the content every frame.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/handle.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/layout_rect.h"

namespace CorvaneFramework {

class TableViewCtrl final : public engine::Component {
 public:
  bool Herizontal = false;
  bool haveLoadData = false;
  int cellNum = 0;
  engine::Vector2 cellSize;
  int numOfCellsShowInView = 0;
  int cellShowStartIndex = 0, cellShowEndIndex = 0;
  bool isMoving = false;

  void Init();
  void SetCellGameObjec(engine::SceneObject* cell) { cell_ = cell; }
  void SetCellUpdateFunc(bridge::LuaFunction fn) { cellUpdateFunc_ = std::move(fn); }
  void SetNumberOfCellsInTableView(int n) { cellNum = n < 0 ? 0 : n; }
  void ReloadData();
  void Update();
  float GetContentOffset() const;
  int GetItemOfIndex(const engine::SceneObject* obj) const;
  void ScrollToIndex(int index, float scrolltime, bridge::LuaFunction luaFunc);

  const std::vector<engine::Handle<engine::SceneObject>>& Ring() const { return itemList_; }

 protected:
  void OnUpdate() override { Update(); }
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TableViewCtrl>(); }

 private:
  void UpdateTableView();

  engine::Handle<engine::LayoutRect> content_;
  engine::Handle<engine::SceneObject> cell_;
  bridge::LuaFunction cellUpdateFunc_;
  std::vector<engine::Handle<engine::SceneObject>> itemList_;
  std::map<engine::ObjectId, int> createdItemIndexList_;
  engine::Vector3 contentPrePos_;
  engine::TweenId scrollTween_ = 0;
  bool initialised_ = false;
};

}  // namespace CorvaneFramework
