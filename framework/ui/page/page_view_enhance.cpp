/*
 * Pages through fixed slots along either axis, with content sized for all pages from the start.
 * Pages are made when first needed and later only switched on and off. A drag or ChangePage ends
 * in Turn, which sets the target and restarts the settle; OnUpdate eases towards it, snaps to the
 * exact slot and switches the other pages off. In between, OnScroll switches on the pages passing
 * through view.
 */
#include "framework/ui/page/page_view_enhance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

using engine::LayoutRect;
using engine::SceneObject;
using engine::Vector2;

PageAxis PageViewEnhance::Axis() const {
  const engine::Scroller* s = rect.Get();
  return s && s->Vertical() ? PageAxis::Vertical : PageAxis::Horizontal;
}

// Offsets run from the content's top left corner with y pointing up, so with a height of 400 page
// 2 sits at (0, -800). Showing a page moves the content by the negated value.
Vector2 PageViewEnhance::AnchorOf(int i) const {
  return IsVertical() ? Vector2{0, -height_ * static_cast<float>(i)} : Vector2{width_ * static_cast<float>(i), 0};
}

float PageViewEnhance::Position() const {
  engine::Scroller* s = rect.Get();
  if (!s) return 0;
  return IsVertical() ? s->VerticalNormalizedPosition() : s->HorizontalNormalizedPosition();
}

void PageViewEnhance::SetPosition(float v) {
  engine::Scroller* s = rect.Get();
  if (!s) return;
  if (IsVertical()) {
    s->SetVerticalNormalizedPosition(v);
  } else {
    s->SetHorizontalNormalizedPosition(v);
  }
}

void PageViewEnhance::OnDestroy() {
  if (engine::Scroller* s = rect.Get()) s->Moved().RemoveListener(listener_);
}

void PageViewEnhance::InitPage(SceneObject* page, int maxPage, int currPage, bridge::LuaFunction fn) {
  CheckPages(maxPage);
  if (!content && rect) content = rect->Content();
  // A second set-up starts over: the earlier pages go, and the sensitivity converts from what was authored.
  for (const auto& h : pageList) {
    if (SceneObject* o = h.Get()) engine::Object::Destroy(o);
  }
  pageList.assign(static_cast<std::size_t>(maxPage), nullptr);
  // If sensitivity still equals what the last set-up computed, the authored value is restored,
  // since converting twice would distort it. Any other value was set since then and counts as
  // newly authored.
  if (authored_ && sensitivity == minSensitivity * (*authored_ - 1)) sensitivity = *authored_;
  authored_ = sensitivity;
  currentPageIndex = -1;
  maxPageNum = maxPage;
  defPage = page;
  updateFunc = std::move(fn);

  if (const auto* r = page ? page->GetComponent<LayoutRect>() : nullptr) {
    width_ = r->Size().x;
    height_ = r->Size().y;
  }
  if (LayoutRect* c = content.Get()) {
    c->SetAnchors({0, 1}, {0, 1});
    c->SetPivot({0, 1});
    c->SetSize(IsVertical() ? Vector2{width_, height_ * maxPage} : Vector2{width_ * maxPage, height_});
  }
  const int p = std::min(std::max(currPage - 1, 0), maxPage - 1);
  // currentPageIndex is still -1, so this also switches off the pages it makes; SetPageIndex(p, p)
  // below switches the current one back on.
  LayoutNorPage(p);

  posList.assign(static_cast<std::size_t>(maxPage), 0.0f);
  if (maxPage > 1) {
    const auto span = static_cast<float>(maxPage - 1);
    for (int i = 0; i < maxPage; ++i) {
      // Vertical scroll positions run from 1 at the top to 0 at the bottom, hence the reversed
      // order: three pages give 1, 0.5, 0 vertically and 0, 0.5, 1 horizontally.
      posList[static_cast<std::size_t>(i)] = IsVertical() ? static_cast<float>(maxPage - 1 - i) / span : i / span;
    }
    // Half the distance between two pages. With 5 pages this is 0.125, and an authored sensitivity
    // of 3 becomes 0.125 * 2 = 0.25.
    minSensitivity = 0.5f / span;
    sensitivity = minSensitivity * (sensitivity - 1);
  } else {
    // One page: nowhere to go, so a drag has no pull.
    minSensitivity = 0;
    sensitivity = 0;
  }
  if (OnPageInit) OnPageInit(maxPage);
  SetPageIndex(p, p);
  if (LayoutRect* c = content.Get()) c->SetAnchoredPosition(Vector2{} - AnchorOf(p));
  if (engine::Scroller* s = rect.Get()) {
    // Without the removal, a second set-up would leave two listeners on the scroller.
    s->Moved().RemoveListener(listener_);
    engine::Handle<PageViewEnhance> self(this);
    listener_ = s->Moved().AddListener([self](Vector2) {
      if (PageViewEnhance* v = self.Get()) v->OnScroll();
    });
  }
}

void PageViewEnhance::IsCreatePage(int i) {
  if (i < 0 || i >= maxPageNum) return;
  SceneObject* page = Page(i);
  if (!page) {
    CreatePageItem(i);
  } else if (!page->IsActiveSelf()) {
    page->SetActive(true);
  }
}

void PageViewEnhance::CreatePageItem(int i) {
  SceneObject* page = CopyPage(i);
  if (auto* r = page->GetComponent<LayoutRect>()) {
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 1});
    r->SetAnchoredPosition(AnchorOf(i));
  }
  Send("PageCreate", i);
}

void PageViewEnhance::SetPageIndex(int index, int prepare) {
  if (MakeCurrent(index)) IsCreatePage(prepare);
}

// Pages are kept, not destroyed, so showing one again needs no new copy and sends no second
// PageCreate.
void PageViewEnhance::SwitchOffOthers() {
  for (std::size_t i = 0; i < pageList.size(); ++i) {
    if (SceneObject* o = pageList[i].Get(); o && static_cast<int>(i) != currentPageIndex) o->SetActive(false);
  }
}

void PageViewEnhance::LayoutNorPage(int page) {
  IsCreatePage(page - 1);
  IsCreatePage(page);
  IsCreatePage(page + 1);
  SwitchOffOthers();
}

void PageViewEnhance::OnScroll() {
  const LayoutRect* c = content.Get();
  if (!c || smootEnd) return;
  const Vector2 at = c->AnchoredPosition();
  const float along = IsVertical() ? (height_ > 0 ? at.y / height_ : 0) : (width_ > 0 ? at.x / width_ : 0);
  // The first page in view: content at x = -750 with a width of 300 gives 2.5, so pages 2 and 3
  // are switched on. An index past the end is ignored by IsCreatePage.
  const int i = static_cast<int>(std::floor(std::fabs(along)));
  IsCreatePage(i);
  IsCreatePage(i + 1);
}

void PageViewEnhance::BeginDrag() {
  isDrag = true;
  smootEnd = false;
  // EndDrag measures the length of the drag from here.
  normalizedPosition = Position();
  Send("DragBegin");
}

void PageViewEnhance::Turn(int index, bool backward) {
  // Needed besides SetPageIndex, which does nothing when index is already current and otherwise
  // prepares only the neighbour.
  IsCreatePage(index);
  SetPageIndex(index, backward ? index - 1 : index + 1);
  targethorizontal = posList.empty() ? 0 : posList[static_cast<std::size_t>(index)];
  smootStartTime = 0;
  smootEnd = false;
  isDrag = false;
  // Inertia left from the drag would pull the view off the page the settle aims at.
  if (engine::Scroller* s = rect.Get()) s->StopMotion();
  Send("DragEnd");
}

void PageViewEnhance::EndDrag() {
  if (posList.empty()) {
    isDrag = false;
    Send("DragEnd");
    return;
  }
  float pos = Position();
  // A drag shorter than half a page step gets a push in its direction. With 5 pages and a
  // sensitivity of 0.25, a drag from 0.25 to 0.30 counts as 0.55, and the nearest page is the next
  // one at 0.5.
  if (std::fabs(pos - normalizedPosition) < minSensitivity) {
    pos += pos > normalizedPosition ? sensitivity : -sensitivity;
  }
  const int index = Nearest(posList, pos);
  Turn(index, index < currentPageIndex);
}

void PageViewEnhance::ChangePage(int delta) {
  const int index = currentPageIndex + delta;
  if (index < 0 || index >= maxPageNum) return;
  Turn(index, delta < 0);
}

void PageViewEnhance::OnUpdate() {
  if (!Settling() || smootEnd) return;
  const float dt = GetEngine().GetTime().Delta();
  smootStartTime += dt;
  SetPosition(Lerp(Position(), targethorizontal, dt * smooting));
  // The settle lasts 1 / smooting seconds, 0.25 s at 4. Easing alone only approaches the target,
  // so the snap closes the remaining distance.
  if (smootStartTime * smooting >= 1 || !needSmooth) {
    // Set before the content moves, so that OnScroll ignores the snap and does not switch the next
    // page on again.
    smootEnd = true;
    if (LayoutRect* c = content.Get()) c->SetAnchoredPosition(Vector2{} - AnchorOf(currentPageIndex));
    SwitchOffOthers();
  }
}

}  // namespace CorvaneFramework
