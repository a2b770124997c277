/*
 * Shows a long run of equal cells with a few cloned objects that are moved and refilled as the
 * content scrolls. Init finds the content and axis, then ReloadData sizes the content for all the
 * data, builds the ring of clones and marks each as unfilled. From then on Update compares the
 * content's position each frame and calls UpdateTableView when it has moved. createdItemIndexList_
 * remembers which data index each clone shows, and this decides whether the Lua filler runs. The
 * template, the filler and the cell count must be set before ReloadData.
 */
#include "framework/ui/list/table_view_ctrl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/scroll/scroller.h"

namespace CorvaneFramework {

using engine::LayoutRect;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

void TableViewCtrl::Init() {
  const auto* scroller = GetComponent<engine::Scroller>();
  Herizontal = scroller && scroller->Horizontal();
  content_ = nullptr;
  if (engine::Transform* t = GetTransform().Find("Viewport/Content")) content_ = t->Owner().GetComponent<LayoutRect>();
  if (content_) contentPrePos_ = content_->GetTransform().LocalPosition();
  initialised_ = true;
}

void TableViewCtrl::OnDestroy() {
  if (scrollTween_) engine::Tweens::Of(GetEngine()).Kill(scrollTween_);
}

void TableViewCtrl::ReloadData() {
  SceneObject* templ = cell_.Get();
  const auto* templRect = templ ? templ->GetComponent<LayoutRect>() : nullptr;
  LayoutRect* content = content_.Get();
  cellSize = templRect ? templRect->Size() : Vector2{};
  const float c = Herizontal ? cellSize.x : cellSize.y;
  if (!initialised_ || !content || !(c > 0)) throw std::invalid_argument("ReloadData failed for 'cell': zero size");
  const auto* own = GetComponent<LayoutRect>();
  const Vector2 view = own ? own->Size() : Vector2{};
  const float length = Herizontal ? view.x : view.y;
  // A view of 250 with cells of 100 needs 3 cells, plus one because a scrolled view can cut a cell
  // at both ends: a ring of 4. With 3 data cells or fewer, each has its own object.
  const int k = static_cast<int>(std::ceil(length / c));
  numOfCellsShowInView = k < cellNum ? k + 1 : cellNum;
  content->SetSize(Herizontal ? Vector2{cellSize.x * cellNum, view.y} : Vector2{view.x, cellSize.y * cellNum});
  // Clones destroyed elsewhere must go first, or they would count towards the ring size and leave
  // slots empty.
  std::erase_if(itemList_, [](const auto& h) { return !h; });
  while (static_cast<int>(itemList_.size()) < numOfCellsShowInView) {
    SceneObject* copy = SceneObject::Clone(*templ, &content->GetTransform());
    copy->SetActive(true);
    copy->GetTransform().SetLocalScale({1, 1, 1});
    copy->GetTransform().SetLocalPosition({0, 0, 0});
    itemList_.emplace_back(copy);
  }
  while (static_cast<int>(itemList_.size()) > numOfCellsShowInView) {
    engine::Object::Destroy(itemList_.back().Get());
    itemList_.pop_back();
  }
  createdItemIndexList_.clear();
  // No data index is -1, so every visible cell is filled again, even one that keeps its index but
  // whose data changed.
  for (const auto& h : itemList_) createdItemIndexList_[h.Id()] = -1;
  UpdateTableView();
  // Set last: if the first load throws while filling, Update stays idle.
  haveLoadData = true;
}

void TableViewCtrl::UpdateTableView() {
  const int n = numOfCellsShowInView;
  if (n <= 0 || !content_) return;
  const float c = Herizontal ? cellSize.x : cellSize.y;
  // A column's content moves up to scroll on, a row's moves left into negative x; the sign makes
  // both offsets grow from 0.
  const float offset = GetContentOffset() * (Herizontal ? -1.0f : 1.0f);
  if (offset <= 0) {
    cellShowStartIndex = 0;
    cellShowEndIndex = n - 1;
  } else {
    // With cells of 100, a ring of 4 and offset 250, b is 3 and the range is 2 to 5. At offset 750
    // of 10 cells the range would be 7 to 10, so it is moved back to 6 to 9. The start cannot fall
    // below 0, as the ring is never larger than cellNum.
    const int b = static_cast<int>(std::ceil(offset / c));
    cellShowStartIndex = b - 1;
    cellShowEndIndex = b + n - 2;
    if (cellShowEndIndex >= cellNum) {
      cellShowEndIndex = cellNum - 1;
      cellShowStartIndex = cellNum - n;
    }
  }
  const Vector3 step = Herizontal ? Vector3{cellSize.x, 0, 0} : Vector3{0, -cellSize.y, 0};
  for (int i = cellShowStartIndex; i <= cellShowEndIndex; ++i) {
    // Any n indexes in a row fall on n different slots. Going from 2 to 5 on to 3 to 6 with n 4
    // changes only slot 2, from index 2 to 6; the others keep their content.
    SceneObject* o = itemList_[static_cast<std::size_t>(i % n)].Get();
    if (!o) continue;
    o->GetTransform().SetLocalPosition(step * static_cast<float>(i));
    int& shown = createdItemIndexList_[o->Id()];
    if (shown != i) {
      if (!cellUpdateFunc_.IsAlive())
        throw std::invalid_argument("ReloadData failed for 'cellUpdateFunc': not set");
      // Recorded before the call so that GetItemOfIndex already gives the new index inside the
      // filler. The copy lets the filler set another function while it runs.
      shown = i;
      const bridge::LuaFunction fn = cellUpdateFunc_;
      fn.Call(o, i);
    }
  }
}

void TableViewCtrl::Update() {
  if (!haveLoadData || !content_) return;
  const Vector3 now = content_->GetTransform().LocalPosition();
  if (now == contentPrePos_) {
    isMoving = false;
    return;
  }
  contentPrePos_ = now;
  isMoving = true;
  UpdateTableView();
}

float TableViewCtrl::GetContentOffset() const {
  const LayoutRect* c = content_.Get();
  if (!c) return 0;
  const Vector3 p = c->GetTransform().LocalPosition();
  return Herizontal ? p.x : p.y;
}

// Gives -1 for null, for an object outside the ring and for a clone not yet filled.
int TableViewCtrl::GetItemOfIndex(const SceneObject* obj) const {
  if (!obj) return -1;
  auto it = createdItemIndexList_.find(obj->Id());
  return it == createdItemIndexList_.end() ? -1 : it->second;
}

void TableViewCtrl::ScrollToIndex(int index, float scrolltime, bridge::LuaFunction luaFunc) {
  LayoutRect* content = content_.Get();
  if (!content) return;
  if (index < 0 || cellNum == 0) {
    index = 0;
  } else if (index >= cellNum) {
    index = cellNum - 1;
  }
  const auto* own = GetComponent<LayoutRect>();
  const Vector2 view = own ? own->Size() : Vector2{};
  const Vector2 size = content->Size();
  // Starting from the present position keeps the other coordinates unchanged.
  Vector3 target = content->GetTransform().LocalPosition();
  if (Herizontal) {
    float x = cellSize.x * index;
    if (view.x > size.x - x) x = std::max(0.0f, size.x - view.x);
    target.x = -x;
  } else {
    float y = cellSize.y * index;
    // The last cells cannot reach the top of the view. With 10 cells of 100 and a view of 250,
    // index 9 asks for 900 but gets 750; content shorter than the view gives 0.
    if (view.y > size.y - y) y = std::max(0.0f, size.y - view.y);
    target.y = y;
  }
  auto& tweens = engine::Tweens::Of(GetEngine());
  if (scrollTween_) tweens.Kill(scrollTween_);
  // Cleared because the immediate jump below starts no tween, and a stale id would otherwise be
  // killed later.
  scrollTween_ = 0;
  if (scrolltime <= 0) {
    content->GetTransform().SetLocalPosition(target);
    luaFunc.Call(index);
    return;
  }
  scrollTween_ = tweens.MoveLocal(content->GetTransform(), target, scrolltime);
  // The callback receives the index after clamping, which may differ from the one asked for.
  tweens.OnComplete(scrollTween_, [fn = std::move(luaFunc), index] { fn.Call(index); });
}

}  // namespace CorvaneFramework
