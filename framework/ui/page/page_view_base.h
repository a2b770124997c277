// What both page views share: the container, the page slots, the position of each page in normalized
// scroll units, the script's event function and the page callbacks a page mark can take over.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/scroll/scroller.h"

namespace CorvaneFramework {

class PageViewBase : public engine::Component, public engine::BeginDragHandler, public engine::EndDragHandler {
 public:
  PageViewBase() = default;
  PageViewBase(const PageViewBase& other);

  engine::Handle<engine::Scroller> rect;
  engine::Handle<engine::LayoutRect> content;
  int currentPageIndex = -1;
  float targethorizontal = 0;
  bool isDrag = false;
  double startime = 0;
  float delay = 0.1f;
  int maxPageNum = 0;
  engine::Handle<engine::SceneObject> defPage;
  std::vector<engine::Handle<engine::SceneObject>> pageList;
  std::vector<float> posList;
  std::function<void(int)> OnPageChanged;
  std::function<void(int)> OnPageInit;
  // The script functions behind the two callbacks when a script set them (what scripts read back).
  bridge::LuaFunction onPageChangedScript, onPageInitScript;
  bridge::LuaFunction CreateItemCall;  // a slot for scripts; the view never calls it
  bridge::LuaFunction updateFunc;
  float smooting = 4;

  int GetPageCount() const { return maxPageNum; }
  // The drag hooks for scripts, which pass no event.
  virtual void BeginDrag() = 0;
  virtual void EndDrag() = 0;
  void OnBeginDrag(engine::PointerEventData&) override { BeginDrag(); }
  void OnEndDrag(engine::PointerEventData&) override { EndDrag(); }

 protected:
  void OnCreate() override;
  engine::SceneObject* Page(int i) const;
  engine::SceneObject* CopyPage(int i);
  void Send(const char* event, int index);
  void Send(const char* event);
  // The index whose position is nearest to `pos`; a tie keeps the lower one.
  static int Nearest(const std::vector<float>& positions, float pos);
  static float Lerp(float from, float to, float t);
  void CheckPages(int maxPage) const;
  // Makes page max(index, 0) the current one, telling the page callback and the script; false when it
  // already was.
  bool MakeCurrent(int index);
  bool Settling() const;
};

}  // namespace CorvaneFramework
