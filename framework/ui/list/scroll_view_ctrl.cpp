/*
 * Keeps a scroller's content as long as its items need while a row or column group places them.
 * Every add or removal goes through Grow, with ExtraLength supplying the padding or spacing that
 * comes with the item. itemList_ holds the order, and Renumber copies it to the sibling indexes,
 * which the group lays out by, and to itemSortMap_. Scripts change the values in that map, and
 * RefreshScrollView turns them back into an order. OnCreate must have found the content before
 * items can be added.
 */
#include "framework/ui/list/scroll_view_ctrl.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

using engine::LayoutRect;
using engine::SceneObject;
using engine::Vector2;

void ScrollViewCtrl::OnCreate() {
  scroller_ = GetComponent<engine::Scroller>();
  Herizontal = scroller_ && scroller_->Horizontal();
  if (engine::Transform* t = GetTransform().Find("Viewport/Content")) content_ = t->Owner().GetComponent<LayoutRect>();
  LayoutRect* c = content_.Get();
  if (!c) return;
  const Vector2 own = GetComponent<LayoutRect>() ? GetComponent<LayoutRect>()->Size() : Vector2{};
  // The length along the axis starts at zero because Grow only adds to it or takes from it; the
  // cross size is taken from this object's own rectangle.
  c->SetSize(Herizontal ? Vector2{0, own.y} : Vector2{own.x, 0});
  if (Herizontal) {
    layoutGroup_ = c->Owner().GetComponent<engine::Row>();
  } else {
    layoutGroup_ = c->Owner().GetComponent<engine::Column>();
  }
  if (engine::LinearGroup* g = layoutGroup_.Get()) {
    const engine::Padding p = g->GetPadding();
    paddingSize = {p.left + p.right, p.top + p.bottom};
  }
}

// Each call makes a new wrapper, but it refers back to this controller, so edits through any of
// them reach the same itemSortMap_.
std::shared_ptr<ScrollSortMap> ScrollViewCtrl::GetSortMap() { return std::make_shared<ScrollSortMap>(this); }

// The tween moves the content's transform, so it must not outlive this component.
void ScrollViewCtrl::OnDestroy() {
  if (scrollTween_) engine::Tweens::Of(GetEngine()).Kill(scrollTween_);
}

// The answer depends on whether the list is empty at the moment of the call: the first item brings
// the padding, later ones a spacing. With padding 20 in total and spacing 5, two items of 100 make
// 120 and then 225. Adding therefore asks before inserting, and RemoveItem after erasing, so that
// the last item takes the padding away again.
float ScrollViewCtrl::ExtraLength() const {
  if (!itemList_.empty()) return layoutGroup_ ? layoutGroup_->Spacing() : 0;
  return Herizontal ? paddingSize.x : paddingSize.y;
}

float ScrollViewCtrl::LengthOf(const SceneObject& obj) const {
  const auto* r = obj.GetComponent<LayoutRect>();
  if (!r) return 0;
  return Herizontal ? r->Size().x : r->Size().y;
}

void ScrollViewCtrl::Grow(float by) {
  LayoutRect* c = content_.Get();
  if (!c) return;
  Vector2 size = c->Size();
  (Herizontal ? size.x : size.y) += by;
  c->SetSize(size);
}

// Runs before anything is changed, so a refused object leaves the content's length and the list as
// they were.
void ScrollViewCtrl::CheckNew(const SceneObject& obj) const {
  if (itemSortMap_.contains(obj.Id())) throw std::invalid_argument("AddItem failed for 'obj': already in the order map");
  if (!content_) throw std::invalid_argument("AddItem failed for 'content': no Viewport/Content");
}

void ScrollViewCtrl::AddItem(SceneObject& obj) {
  CheckNew(obj);
  Grow(ExtraLength() + LengthOf(obj));
  obj.GetTransform().SetParent(&content_->GetTransform(), false);
  const int count = static_cast<int>(itemList_.size());
  obj.GetTransform().SetSiblingIndex(count);
  itemSortMap_[obj.Id()] = count;
  itemList_.emplace_back(&obj);
}

void ScrollViewCtrl::AddItem(SceneObject& obj, int index) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || static_cast<std::size_t>(index) > itemList_.size())
    throw std::out_of_range("AddItem failed for 'index': must be 0 to the item count");
  CheckNew(obj);
  Grow(ExtraLength() + LengthOf(obj));
  obj.GetTransform().SetParent(&content_->GetTransform(), false);
  itemSortMap_[obj.Id()] = index;
  itemList_.insert(itemList_.begin() + index, engine::Handle<SceneObject>(&obj));
  // The new item and those behind it have shifted by one, so their sibling indexes and order
  // values are written again; items before it keep theirs.
  Renumber(static_cast<std::size_t>(index));
}

void ScrollViewCtrl::Renumber(std::size_t from) {
  for (std::size_t i = from; i < itemList_.size(); ++i) {
    SceneObject* o = itemList_[i].Get();
    // An item whose object is gone is skipped but still uses up its position.
    if (!o) continue;
    o->GetTransform().SetSiblingIndex(static_cast<int>(i));
    itemSortMap_[o->Id()] = static_cast<int>(i);
  }
}

void ScrollViewCtrl::RemoveItem(SceneObject* obj) {
  // A null or unknown object matches nothing, and the call then has no effect.
  auto it = std::find_if(itemList_.begin(), itemList_.end(),
                         [obj](const engine::Handle<SceneObject>& h) { return obj && h.Get() == obj; });
  if (it == itemList_.end()) return;
  const auto at = static_cast<std::size_t>(it - itemList_.begin());
  // Measured before the object is destroyed, as its rectangle is needed for it.
  const float length = LengthOf(*obj);
  itemList_.erase(it);
  engine::Object::Destroy(obj);
  Grow(-(length + ExtraLength()));
  Renumber(at);
}

void ScrollViewCtrl::RemoveLastItem() {
  if (!itemList_.empty()) RemoveItem(itemList_.back().Get());
}

void ScrollViewCtrl::RemoveAllItems() {
  // The whole length goes, padding included. That fits ExtraLength, which adds the padding again
  // for the first item put into the empty list.
  if (LayoutRect* c = content_.Get()) {
    Vector2 size = c->Size();
    (Herizontal ? size.x : size.y) = 0;
    c->SetSize(size);
  }
  for (const auto& h : itemList_) {
    if (SceneObject* o = h.Get()) engine::Object::Destroy(o);
  }
  itemList_.clear();
}

void ScrollViewCtrl::RefreshScrollView() {
  const auto value = [this](const engine::Handle<SceneObject>& h) {
    auto it = itemSortMap_.find(h.Id());
    return it == itemSortMap_.end() ? 0 : it->second;
  };
  // Objects without an order value count as 0, and equal values keep their present order. Values A
  // 1, B 3, C 2 give the order B, C, A. Renumber then replaces them with the positions 0, 1, 2, so
  // values set by scripts last for one refresh only.
  std::stable_sort(itemList_.begin(), itemList_.end(),
                   [&](const auto& a, const auto& b) { return value(a) > value(b); });
  Renumber(0);
}

void ScrollViewCtrl::ScrollToIndex(int index, float scrolltime) {
  LayoutRect* c = content_.Get();
  if (!c || itemList_.empty()) return;
  // Indexes out of range go to the nearest item; the empty list has returned already, so the upper
  // bound is never negative.
  index = std::clamp(index, 0, static_cast<int>(itemList_.size()) - 1);
  float offset = 0;
  for (int i = 1; i < index; ++i) {
    if (const SceneObject* o = itemList_[static_cast<std::size_t>(i)].Get()) offset += LengthOf(*o);
  }
  const float contentLength = Herizontal ? c->Size().x : c->Size().y;
  const LayoutRect* view = scroller_ ? scroller_->Viewport() : GetComponent<LayoutRect>();
  const float viewLength = view ? (Herizontal ? view->Size().x : view->Size().y) : 0;
  // Stops the far end of the content from passing the end of the view. With content 500, view 300
  // and offset 250, only 250 would be left to show, so the offset becomes 200. Content shorter
  // than the view gives 0.
  if (viewLength > contentLength - offset) offset = std::max(0.0f, contentLength - viewLength);
  auto& tweens = engine::Tweens::Of(GetEngine());
  // Two tweens on the same transform would pull against each other, so the earlier one ends first.
  if (scrollTween_) tweens.Kill(scrollTween_);
  // Towards the far end a row's content moves left, a column's up.
  const engine::Vector3 target = Herizontal ? engine::Vector3{-offset, 0, 0} : engine::Vector3{0, offset, 0};
  scrollTween_ = tweens.MoveLocal(c->GetTransform(), target, scrolltime);
}

void ScrollViewCtrl::SetViewSize(Vector2 size) {
  if (auto* own = GetComponent<LayoutRect>()) own->SetSize(size);
  if (LayoutRect* c = content_.Get()) {
    // Only the cross size follows the view; the length along the axis belongs to the items.
    Vector2 s = c->Size();
    (Herizontal ? s.y : s.x) = Herizontal ? size.y : size.x;
    c->SetSize(s);
  }
}

Vector2 ScrollViewCtrl::GetViewSize() const {
  const auto* own = GetComponent<LayoutRect>();
  return own ? own->Size() : Vector2{};
}

}  // namespace CorvaneFramework
