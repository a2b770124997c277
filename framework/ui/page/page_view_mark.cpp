/*
 * Wires a page view's two callbacks to a row of toggles: a report of the page count clones one
 * toggle per page, and a page change switches the matching toggle on. Follow() does the wiring, on
 * creation and again from the setters. The first callback fills toggleList and the second indexes
 * it by page, so the count has to arrive before a page change can show.
 */
#include "framework/ui/page/page_view_mark.h"

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

void PageViewMark::OnCreate() {
  if (!Follow()) {
    GetEngine().GetConsole().Error("PageViewMark failed for '" + Owner().Name() +
                                   "': neither pageView nor pageViewEnhance is set");
  }
}

bool PageViewMark::Follow() {
  PageViewBase* view = pageView.Get();
  if (!view) view = pageViewEnhance.Get();
  if (!view) return false;
  // The callbacks capture a handle and look it up at each call, so a view that outlives this mark
  // does not call into a destroyed object.
  engine::Handle<PageViewMark> self(this);
  view->OnPageChanged = [self](int i) {
    if (PageViewMark* m = self.Get()) m->OnPageChanged(i);
  };
  view->OnPageInit = [self](int n) {
    if (PageViewMark* m = self.Get()) m->OnPageInit(n);
  };
  view->onPageChangedScript = {};
  view->onPageInitScript = {};
  return true;
}

void PageViewMark::SetPageView(PageView* view) {
  pageView = view;
  if (HasCreated()) Follow();
}

void PageViewMark::SetPageViewEnhance(PageViewEnhance* view) {
  pageViewEnhance = view;
  // While pageView is set the new view is only stored, since Follow() would choose pageView again.
  if (HasCreated() && !pageView) Follow();
}

void PageViewMark::OnPageInit(int pages) {
  engine::Toggle* templ = togglePrefab.Get();
  engine::LayoutRect* parent = transform.Get();
  if (!templ || !parent) return;
  for (int i = 0; i < pages; ++i) {
    engine::SceneObject* copy = engine::SceneObject::Clone(templ->Owner(), &parent->GetTransform());
    copy->SetActive(true);
    copy->GetTransform().SetLocalScale({1, 1, 1});
    copy->GetTransform().SetLocalPosition({0, 0, 0});
    auto* toggle = copy->GetComponent<engine::Toggle>();
    if (!toggle) continue;
    toggle->SetGroup(toggleGroup.Get());
    toggle->SetOn(false);
    toggleList.emplace_back(toggle);
  }
}

void PageViewMark::OnPageChanged(int page) {
  // With three toggles, pages 0 to 2 pass and page 3 is ignored. Switching the previous toggle off
  // is left to the toggle set they share.
  if (page < 0 || static_cast<std::size_t>(page) >= toggleList.size()) return;
  if (engine::Toggle* t = toggleList[static_cast<std::size_t>(page)].Get()) t->SetOn(true);
}

}  // namespace CorvaneFramework
