/*
 * Places scene objects by hand inside a scroller's content and eases the scroll position towards a
 * target. contentSize_ is both the length of the content and the place where AddItem puts the next
 * item, so adding and removing adjust it and then call Resize. contentList_ and moves_ run in
 * parallel: index i in one belongs to index i in the other. The scroll methods only record a
 * target through StartScroll; OnUpdate does the moving, frame by frame. InitList has to find the
 * content first, since AddItem does nothing without it.
 */
#include "framework/ui/list/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/layout/layout_system.h"

namespace CorvaneFramework {

using engine::LayoutRect;
using engine::SceneObject;
using engine::Vector2;

void ListView::OnCreate() {
  engine::Tweens::Of(GetEngine()).Configure(true, true, engine::TweenLogLevel::kErrors);
  scroller_ = GetComponent<engine::Scroller>();
  InitList();
}

// A scroller that allows both axes counts as vertical, and a missing one as horizontal.
Orentation ListView::Orientation() const {
  const engine::Scroller* s = scroller_.Get();
  return s && s->Vertical() ? Orentation::Vertical : Orentation::Horizontal;
}

void ListView::InitList() {
  content_ = scroller_ ? scroller_->Content() : nullptr;
  LayoutRect* c = content_.Get();
  if (!c) return;
  // The size is read before the anchors and pivot change and written back after them, so the
  // content keeps its size. With everything pinned to the top left corner, item positions are
  // plain offsets from it: x grows to the right, y falls below zero.
  const Vector2 size = c->Size();
  c->SetAnchors({0, 1}, {0, 1});
  c->SetPivot({0, 1});
  c->SetSize(size);
  width_ = size.x;
  height_ = size.y;
}

// Only the length along the axis comes from contentSize_. The cross size is the stored one, so a
// width given to ChangeWidth reaches a vertical list's content here, at the next add, removal or
// reset.
void ListView::Resize() {
  LayoutRect* c = content_.Get();
  if (!c) return;
  if (IsVertical()) {
    c->SetSize({width_, contentSize_});
    height_ = contentSize_;
  } else {
    c->SetSize({contentSize_, height_});
    width_ = contentSize_;
  }
}

void ListView::AddItem(SceneObject& obj, bool dontChangePivot) {
  LayoutRect* c = content_.Get();
  auto* item = obj.GetComponent<LayoutRect>();
  if (!c || !item) return;
  obj.GetTransform().SetParent(&c->GetTransform(), false);
  if (!dontChangePivot) {
    item->SetAnchors({0, 1}, {0, 1});
    item->SetPivot({0, 1});
  }
  const Vector2 size = item->Size();
  if (IsVertical()) {
    // The item goes at the present end, then the end moves on by its size and gap. With paddingTop
    // 10, items 100 and 50 high land at y 0 and -110, and contentSize_ becomes 170, the last gap
    // included.
    item->SetAnchoredPosition({paddingLeft, 0.0f - contentSize_});
    contentSize_ += size.y + paddingTop;
  } else {
    item->SetAnchoredPosition({contentSize_, 0.0f - paddingTop});
    contentSize_ += size.x + paddingLeft;
  }
  Resize();
  contentList_.emplace_back(item);
  moves_.push_back(0);
}

void ListView::AddTextItem(SceneObject& obj) {
  auto* item = obj.GetComponent<LayoutRect>();
  engine::LayoutElement* text = nullptr;
  // The first component that is a layout element supplies the preferred size. The item is resized
  // before AddItem, which reads that size to advance the end of the list.
  for (std::size_t i = 0; i < obj.ComponentCount() && !text; ++i) {
    text = dynamic_cast<engine::LayoutElement*>(obj.ComponentAt(i));
  }
  if (!item || !text) return;
  const Vector2 size = item->Size();
  if (IsVertical()) {
    item->SetSize({size.x - paddingLeft, text->PreferredHeight()});
  } else {
    item->SetSize({text->PreferredWidth(), size.y - paddingTop});
  }
  AddItem(obj, false);
}

SceneObject* ListView::TakeOut(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= contentList_.size()) return nullptr;
  const auto at = static_cast<std::size_t>(index);
  LayoutRect* removed = contentList_[at].Get();
  auto& tweens = engine::Tweens::Of(GetEngine());
  // The move is stopped while its id can still be found at this index; both vectors then lose the
  // same position to stay in step.
  tweens.Kill(moves_[at]);
  contentList_.erase(contentList_.begin() + static_cast<std::ptrdiff_t>(index));
  moves_.erase(moves_.begin() + static_cast<std::ptrdiff_t>(index));
  const Vector2 size = removed ? removed->Size() : Vector2{};
  const bool vertical = IsVertical();
  for (std::size_t i = at; i < contentList_.size(); ++i) {
    LayoutRect* item = contentList_[i].Get();
    if (!item) continue;
    Vector2 p = item->AnchoredPosition();
    if (vertical) {
      p.y += size.y;
    } else {
      p.x -= size.x;
    }
    item->SetAnchoredPosition(p);
    // One move per item: a later removal replaces the earlier one's move.
    tweens.Kill(moves_[i]);
    moves_[i] = tweens.MoveAnchored(*item, p, 0.5f);
  }
  contentSize_ -= vertical ? size.y : size.x;
  Resize();
  return removed ? &removed->Owner() : nullptr;
}

void ListView::RemoveItem(int index) {
  if (SceneObject* o = TakeOut(index)) engine::Object::Destroy(o);
}

// The object comes back alive and still a child of the content; moving or destroying it is up to
// the caller.
SceneObject* ListView::ReleaseItem(int index) { return TakeOut(index); }

void ListView::ResetList() {
  auto& tweens = engine::Tweens::Of(GetEngine());
  for (std::size_t i = 0; i < contentList_.size(); ++i) {
    tweens.Kill(moves_[i]);
    if (LayoutRect* item = contentList_[i].Get()) engine::Object::Destroy(&item->Owner());
  }
  contentList_.clear();
  moves_.clear();
  contentSize_ = 0;
  Resize();
}

// `elapsed` is the time the scroll pretends to have run already. With smooting 2, 0.25 starts it
// at half strength, 0.5 or more lands on the target in the next free update, and a negative value
// holds the list still until the clock passes zero.
void ListView::StartScroll(float target, float elapsed) {
  targethorizontal_ = target;
  smootStartTime_ = elapsed;
  smootEnd_ = false;
}

void ListView::ScrollToTop() { StartScroll(IsVertical() ? 1.0f : 0.0f, 0); }

void ListView::ScrollToBottom(float startTime) { StartScroll(IsVertical() ? 0.0f : 1.0f, startTime); }

void ListView::ScrollToIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= contentList_.size()) return;
  const LayoutRect* item = contentList_[static_cast<std::size_t>(index)].Get();
  const LayoutRect* first = contentList_.front().Get();
  const LayoutRect* last = contentList_.back().Get();
  if (!item || !first || !last) return;
  const bool vertical = IsVertical();
  const auto along = [vertical](const LayoutRect* r) {
    return vertical ? r->AnchoredPosition().y : r->AnchoredPosition().x;
  };
  const float span = std::fabs(along(last) - along(first));
  // A single item (or items at one place): nothing to divide, so go to the start.
  if (!(span > 0)) {
    ScrollToTop();
    return;
  }
  // Vertical positions are normalized with 1 at the top. With the first item at y 0 and the last
  // at -200, an item at -100 gives -0.5 + 1 = 0.5, and the last one gives 0. A row needs no shift,
  // as its x already grows from 0 to 1.
  StartScroll(vertical ? along(item) / span + 1 : along(item) / span, 0);
}

float ListView::GetScrollPosition() const {
  engine::Scroller* s = scroller_.Get();
  if (!s) return 0;
  return IsVertical() ? s->VerticalNormalizedPosition() : s->HorizontalNormalizedPosition();
}

void ListView::ScrollToPosition(float pos) {
  engine::Scroller* s = scroller_.Get();
  if (!s) return;
  if (IsVertical()) {
    s->SetVerticalNormalizedPosition(pos);
  } else {
    s->SetHorizontalNormalizedPosition(pos);
  }
}

void ListView::OnUpdate() {
  // During a drag the clock stands still too, so the scroll cannot jump ahead.
  if (isDrag_ || smootEnd_) return;
  smootStartTime_ += GetEngine().GetTime().Delta();
  const float t = smootStartTime_ * smooting;
  const float now = GetScrollPosition();
  // Each frame covers a growing share of what is left: at t 0.2 a fifth of the remaining way, at
  // 0.4 two fifths. Once t reaches 1 the share is the whole rest, so the last step lands exactly
  // on the target.
  ScrollToPosition(now + (targethorizontal_ - now) * std::clamp(t, 0.0f, 1.0f));
  if (t >= 1) smootEnd_ = true;
}

void ListView::OnBeginDrag(engine::PointerEventData&) { BeginDrag(); }

void ListView::OnEndDrag(engine::PointerEventData&) { EndDrag(); }

}  // namespace CorvaneFramework
