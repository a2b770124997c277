// Page indicator dots: one toggle per page, made from a toggle template under `transform` (normally a row),
// in one toggle set, the current page's toggle on. The mark takes over the page view's page callbacks
// (the older view when both are set); a view set after creation is taken over then.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/controls/controls.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/ui/page/page_view.h"
#include "framework/ui/page/page_view_enhance.h"

namespace CorvaneFramework {

class PageViewMark final : public engine::Component {
 public:
  engine::Handle<engine::ToggleSet> toggleGroup;
  engine::Handle<engine::Toggle> togglePrefab;
  engine::Handle<PageView> pageView;
  engine::Handle<PageViewEnhance> pageViewEnhance;
  engine::Handle<engine::LayoutRect> transform;
  std::vector<engine::Handle<engine::Toggle>> toggleList;

  void SetPageView(PageView* view);
  void SetPageViewEnhance(PageViewEnhance* view);
  void OnPageInit(int pages);
  void OnPageChanged(int page);

 protected:
  void OnCreate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<PageViewMark>(); }

 private:
  // Takes over the callbacks of the view in charge; false when neither view is set.
  bool Follow();
};

}  // namespace CorvaneFramework
