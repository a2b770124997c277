// A list laid out by a row or column group on the container's content: the controller keeps the
// content's length, the children's order and an order map that scripts edit (through the live map
// GetSortMap gives them) before RefreshScrollView re-sorts the list, largest value first.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"

namespace CorvaneFramework {

class ScrollSortMap;

class ScrollViewCtrl final : public engine::Component {
 public:
  bool Herizontal = false;
  engine::Vector2 paddingSize;

  void SetViewSize(engine::Vector2 size);
  engine::Vector2 GetViewSize() const;
  void AddItem(engine::SceneObject& obj);
  void AddItem(engine::SceneObject& obj, int index);
  void RemoveItem(engine::SceneObject* obj);
  void RemoveLastItem();
  void RemoveAllItems();
  std::shared_ptr<ScrollSortMap> GetSortMap();
  void RefreshScrollView();
  void ScrollToIndex(int index, float scrolltime);

  // The order values, by object id; stale entries of removed items stay, as scripts may still read them.
  std::map<engine::ObjectId, int>& SortValues() { return itemSortMap_; }
  const std::vector<engine::Handle<engine::SceneObject>>& Items() const { return itemList_; }
  engine::LayoutRect* Content() const { return content_.Get(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ScrollViewCtrl>(); }

 private:
  float ExtraLength() const;
  float LengthOf(const engine::SceneObject& obj) const;
  void Grow(float by);
  void Renumber(std::size_t from);
  void CheckNew(const engine::SceneObject& obj) const;

  engine::Handle<engine::Scroller> scroller_;
  engine::Handle<engine::LayoutRect> content_;
  engine::Handle<engine::LinearGroup> layoutGroup_;
  std::vector<engine::Handle<engine::SceneObject>> itemList_;
  std::map<engine::ObjectId, int> itemSortMap_;
  engine::TweenId scrollTween_ = 0;
};

// The order map of a ScrollViewCtrl as scripts see it: `map[item]` reads and writes the controller's own
// values (nil for an object that never was in the list).
class ScrollSortMap {
 public:
  explicit ScrollSortMap(engine::Handle<ScrollViewCtrl> owner) : owner_(owner) {}
  ScrollViewCtrl* Owner() const { return owner_.Get(); }

 private:
  engine::Handle<ScrollViewCtrl> owner_;
};

}  // namespace CorvaneFramework
