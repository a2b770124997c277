/*
 * Holds the steps both page views build on: copying the template into a slot, reporting events to
 * the script, and changing the current page. A view's InitPage sizes pageList before CopyPage
 * fills it.
 */
#include "framework/ui/page/page_view_base.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

// Copies settings only. InitPage destroys whatever pageList names, so a clone sharing the list
// would destroy the original's pages.
PageViewBase::PageViewBase(const PageViewBase& other)
    : engine::Component(other),
      delay(other.delay),
      defPage(other.defPage),
      CreateItemCall(other.CreateItemCall),
      updateFunc(other.updateFunc),
      smooting(other.smooting) {}

void PageViewBase::OnCreate() {
  rect = GetComponent<engine::Scroller>();
  startime = GetEngine().GetTime().Now();
}

engine::SceneObject* PageViewBase::Page(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= pageList.size()) return nullptr;
  return pageList[static_cast<std::size_t>(i)].Get();
}

engine::SceneObject* PageViewBase::CopyPage(int i) {
  engine::SceneObject* templ = defPage.Get();
  engine::LayoutRect* parent = content.Get();
  if (!templ || !parent) throw std::invalid_argument("InitPage failed for 'defPage': no page template or content");
  engine::SceneObject* page = engine::SceneObject::Clone(*templ, &parent->GetTransform());
  page->SetActive(true);
  page->SetName("page_" + std::to_string(i));
  page->GetTransform().SetLocalScale({1, 1, 1});
  pageList[static_cast<std::size_t>(i)] = page;
  return page;
}

void PageViewBase::Send(const char* event, int index) {
  // The local copy keeps the function alive if the script calls InitPage, which replaces
  // updateFunc, during the call.
  const bridge::LuaFunction fn = updateFunc;
  fn.Call(event, engine::Handle<engine::SceneObject>(Page(index)), index);
}

void PageViewBase::Send(const char* event) {
  const bridge::LuaFunction fn = updateFunc;
  fn.Call(event);
}

int PageViewBase::Nearest(const std::vector<float>& positions, float pos) {
  int best = 0;
  for (std::size_t i = 1; i < positions.size(); ++i) {
    if (std::fabs(positions[i] - pos) < std::fabs(positions[static_cast<std::size_t>(best)] - pos)) best = static_cast<int>(i);
  }
  return best;
}

// The clamp makes a long frame land on the target instead of overshooting: 0.5 s times 4 counts as
// 1.
float PageViewBase::Lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }

void PageViewBase::CheckPages(int maxPage) const {
  if (maxPage < 1) throw std::invalid_argument("InitPage failed for 'maxPage': must be 1 or more");
}

bool PageViewBase::MakeCurrent(int index) {
  index = std::max(index, 0);
  if (index == currentPageIndex) return false;
  // Set before the callbacks, so code they run already sees the new page.
  currentPageIndex = index;
  if (OnPageChanged) OnPageChanged(index);
  Send("PageTurn", index);
  return true;
}

bool PageViewBase::Settling() const {
  // startime is taken in OnCreate, so the delay runs from the view's creation, not from the end of
  // a drag.
  return GetEngine().GetTime().Now() - startime >= delay && !isDrag;
}

}  // namespace CorvaneFramework
