// The earlier, horizontal-only page view: pages sit at the content's origin and a row layout on the
// content puts them side by side in child order; the position table covers only the pages made so far,
// so the window of made pages shifts as the user goes. Its settle eases forever and never snaps.
#pragma once

#include <memory>

#include "framework/ui/page/page_view_base.h"

namespace CorvaneFramework {

class PageView final : public PageViewBase {
 public:
  int startPage = -1;  // the lowest made page
  int pageNum = 0;     // the number of made pages

  void InitPage(engine::SceneObject* page, int maxPage, int currPage, bridge::LuaFunction fn);
  void LayoutNorPage(int page);
  void BeginDrag() override;
  void EndDrag() override;

 protected:
  void OnUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<PageView>(); }

 private:
  float Position() const;
  void SetPosition(float v);
  void IsCreatePage(int i, bool before);
  void CreatePage(int i, bool before);
  void SetPageIndex(int index, int prepare);
};

}  // namespace CorvaneFramework
