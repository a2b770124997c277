// A list of whole scene objects the script supplies, stacked one after another along the container's axis
// with a fixed gap after each, with removal that closes up the items behind and smooth programmatic
// scrolling that eases out (each frame starts from where the list is). No recycling: every item lives.
// A drag freezes a programmatic scroll while it lasts and cancels it when it ends.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/scroll/scroller.h"
#include "framework/ui/list/orientation.h"

namespace CorvaneFramework {

class ListView final : public engine::Component, public engine::BeginDragHandler, public engine::EndDragHandler {
 public:
  float smooting = 2;     // 1 / duration in seconds of a programmatic scroll
  float paddingTop = 0;   // vertical: gap after each item; horizontal: top inset
  float paddingLeft = 0;  // vertical: left inset; horizontal: gap after each item

  void InitList();
  void ChangeWidth(float width) { width_ = width; }
  void AddItem(engine::SceneObject& obj, bool dontChangePivot);
  // Sizes the item to the preferred size of its text (its layout element) first; objects without one are
  // ignored.
  void AddTextItem(engine::SceneObject& obj);
  void RemoveItem(int index);
  engine::SceneObject* ReleaseItem(int index);
  void ResetList();
  void ScrollToTop();
  void ScrollToBottom(float startTime);
  void ScrollToIndex(int index);
  float GetScrollPosition() const;
  void ScrollToPosition(float pos);
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  // The same, for scripts that pass no event.
  void BeginDrag() { isDrag_ = true; }
  void EndDrag() {
    isDrag_ = false;
    smootEnd_ = true;
  }

  float Width() const { return width_; }
  float Height() const { return height_; }
  Orentation Orientation() const;
  const std::vector<engine::Handle<engine::LayoutRect>>& Items() const { return contentList_; }
  float ContentSize() const { return contentSize_; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ListView>(); }

 private:
  bool IsVertical() const { return Orientation() == Orentation::Vertical; }
  void Resize();
  engine::SceneObject* TakeOut(int index);
  void StartScroll(float target, float elapsed);

  engine::Handle<engine::Scroller> scroller_;
  engine::Handle<engine::LayoutRect> content_;
  std::vector<engine::Handle<engine::LayoutRect>> contentList_;
  std::vector<engine::TweenId> moves_;  // the running move of each item, by position
  float contentSize_ = 0;
  float smootStartTime_ = 0;
  bool smootEnd_ = true;
  float targethorizontal_ = -1;
  bool isDrag_ = false;
  float width_ = 0, height_ = 0;
};

}  // namespace CorvaneFramework
