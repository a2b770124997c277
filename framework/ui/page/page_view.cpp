/*
 * Scrolls sideways through pages that are made on demand around the current one. posList[k] is the
 * scroll position of page startPage + k, so each new page rescales the whole table. After
 * InitPage, EndDrag picks the nearest made page, makes its neighbour when it lies at an edge, and
 * sets the target that OnUpdate eases towards.
 */
#include "framework/ui/page/page_view.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

using engine::SceneObject;

float PageView::Position() const {
  engine::Scroller* s = rect.Get();
  return s ? s->HorizontalNormalizedPosition() : 0;
}

void PageView::SetPosition(float v) {
  if (engine::Scroller* s = rect.Get()) s->SetHorizontalNormalizedPosition(v);
}

void PageView::CreatePage(int i, bool before) {
  SceneObject* page = CopyPage(i);
  page->GetTransform().SetLocalPosition({0, 0, 0});
  if (startPage == -1 || startPage > i) startPage = i;
  ++pageNum;
  if (before) {
    // Child order follows page order, so the row layout shows them in order.
    for (const auto& h : pageList) {
      if (SceneObject* o = h.Get()) o->GetTransform().SetAsLastSibling();
    }
  }
  posList.assign(static_cast<std::size_t>(pageNum), 0.0f);
  // Three pages give 0, 0.5 and 1; a single page stays at 0, which avoids a division by zero.
  for (int k = 0; k < pageNum && pageNum > 1; ++k) {
    posList[static_cast<std::size_t>(k)] = static_cast<float>(k) / static_cast<float>(pageNum - 1);
  }
  Send("PageCreate", i);
}

// Ignoring indices out of range lets callers ask for page - 1 and page + 1 without checking the
// ends.
void PageView::IsCreatePage(int i, bool before) {
  if (i < 0 || i >= maxPageNum) return;
  if (!Page(i)) CreatePage(i, before);
}

void PageView::SetPageIndex(int index, int prepare) {
  // Judged by the index asked for: the callback and the script may have turned the view again.
  if (MakeCurrent(index)) IsCreatePage(prepare, std::max(index, 0) > prepare);
}

void PageView::LayoutNorPage(int page) {
  IsCreatePage(page - 1, false);
  IsCreatePage(page, false);
  IsCreatePage(page + 1, false);
}

void PageView::InitPage(SceneObject* page, int maxPage, int currPage, bridge::LuaFunction fn) {
  CheckPages(maxPage);
  for (const auto& h : pageList) {
    if (SceneObject* o = h.Get()) engine::Object::Destroy(o);
  }
  pageList.assign(static_cast<std::size_t>(maxPage), nullptr);
  posList.clear();
  startPage = -1;
  pageNum = 0;
  currentPageIndex = -1;
  maxPageNum = maxPage;
  defPage = page;
  updateFunc = std::move(fn);
  // currPage counts from 1 and is clamped: with 5 pages, 0 gives index 0 and 9 gives index 4.
  const int p = std::min(std::max(currPage - 1, 0), maxPage - 1);
  LayoutNorPage(p);
  if (OnPageInit) OnPageInit(maxPage);
  if (pageNum == 3) {
    targethorizontal = 0.5f;
    SetPosition(0.5f);
  } else if (p >= 1 && pageNum == 2) {
    targethorizontal = 1;
    SetPosition(1);
  }
  SetPageIndex(p, p);
}

void PageView::BeginDrag() {
  isDrag = true;
  Send("DragBegin");
}

void PageView::EndDrag() {
  if (!posList.empty()) {
    const int k = Nearest(posList, Position());
    if (k == 0 && startPage >= 1) {
      // If pages 2 to 4 are made and a turn to 2 adds page 1 in front, the table becomes 0, 1/3,
      // 2/3, 1 and page 2 moves to posList[1].
      SetPageIndex(startPage, startPage - 1);
      // A page made before the window shifts every position; the view follows at once so it does not jump.
      targethorizontal = posList.size() > 1 ? posList[1] : 0;
      SetPosition(targethorizontal);
    } else if (k == pageNum - 1) {
      SetPageIndex(startPage + pageNum - 1, startPage + pageNum);
      // Read after SetPageIndex, because a page added at the end rescales the table: going from
      // three to four pages, posList[2] drops from 1 to 2/3.
      targethorizontal = posList[static_cast<std::size_t>(k)];
    } else {
      SetPageIndex(startPage + k, startPage + k);
      targethorizontal = posList[static_cast<std::size_t>(k)];
    }
  }
  isDrag = false;
  if (engine::Scroller* s = rect.Get()) s->StopMotion();
  Send("DragEnd");
}

void PageView::OnUpdate() {
  if (!Settling() || posList.empty()) return;
  const float dt = GetEngine().GetTime().Delta();
  SetPosition(Lerp(Position(), targethorizontal, dt * smooting));
}

}  // namespace CorvaneFramework
