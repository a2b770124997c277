// The full page view, horizontal or vertical: pages are placed side by side on the content, which is
// sized for all of them; only the pages around the current one are made, and settled pages far from view
// are switched off. A short drag can be amplified (`sensitivity`) into a page turn; the settle eases to
// the chosen page and ends by snapping onto it exactly.
#pragma once

#include <memory>
#include <optional>

#include "framework/ui/page/page_view_base.h"

namespace CorvaneFramework {

enum class PageAxis { Vertical = 0, Horizontal = 1 };

class PageViewEnhance final : public PageViewBase {
 public:
  bool smootEnd = true;
  float smootStartTime = 0;
  float normalizedPosition = 0;
  bool needSmooth = true;
  float sensitivity = 1;
  float minSensitivity = 0;

  void InitPage(engine::SceneObject* page, int maxPage, int currPage, bridge::LuaFunction fn);
  void ChangePage(int delta);
  void LayoutNorPage(int page);
  void BeginDrag() override;
  void EndDrag() override;
  float Width() const { return width_; }
  float Height() const { return height_; }
  PageAxis Axis() const;

 protected:
  void OnUpdate() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<PageViewEnhance>(); }

 private:
  bool IsVertical() const { return Axis() == PageAxis::Vertical; }
  engine::Vector2 AnchorOf(int i) const;
  float Position() const;
  void SetPosition(float v);
  void IsCreatePage(int i);
  void CreatePageItem(int i);
  void SetPageIndex(int index, int prepare);
  void SwitchOffOthers();
  void Turn(int index, bool backward);
  void OnScroll();

  float width_ = 0, height_ = 0;
  engine::ListenerId listener_ = 0;
  // The sensitivity as authored, before InitPage converted it to normalized units.
  std::optional<float> authored_;
};

}  // namespace CorvaneFramework
