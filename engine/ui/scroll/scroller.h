// A scroll container: its content rectangle moves inside its viewport rectangle (its own rectangle unless
// one is set), dragged by the pointer, turned by the wheel, carried on by inertia after a release.
//
// Movement: free (no limits), elastic (the content may be pulled past an end with growing resistance and
// springs back to exactly the end within about the spring time), clamped (never past an end). Inertia keeps
// the release velocity and lets it decay: the share of the velocity kept after one second is the
// deceleration rate. Spring-back and inertia run in the late update; "moved" is raised there, at most
// once per frame and only when the content, its size or the view changed, with the normalized position.
//
// Normalized position per axis: 0 shows the left or bottom end, 1 the right or top end; when the content
// fits inside the view it is 0 or 1. Reading or writing it first brings the layout up to date.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/gesture_handlers.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/signal.h"

namespace engine {

class Camera;

// A scroll bar's state: a value 0..1 along its direction and the share of the track the handle takes.
// A scroller keeps the bars it is given in step with its content, and follows a bar whose value is set.
class ScrollBar : public Component {
 public:
  ScrollBar() = default;
  ScrollBar(const ScrollBar&) = default;

  float Value() const { return value_; }
  // Clamped to 0..1; raises "changed" when the value differs.
  void SetValue(float v);
  // Sets it without raising "changed" (the scroller updating its bars).
  void SetValueQuietly(float v);
  float HandleSize() const { return size_; }
  void SetHandleSize(float s);
  bool Vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  Signal<float>& Changed() { return changed_; }

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<ScrollBar>(); }

 private:
  float value_ = 0;
  float size_ = 1;
  bool vertical_ = false;
  Signal<float> changed_;
};

class Scroller : public Component,
                 public DragStartHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public WheelHandler {
 public:
  enum class Movement { kFree, kElastic, kClamped };

  Scroller() = default;
  Scroller(const Scroller& other);

  LayoutRect* Content() const { return content_.Get(); }
  void SetContent(LayoutRect* content) { content_ = content; }
  // The viewport set, else the scroller's own rectangle.
  LayoutRect* Viewport() const;
  void SetViewport(LayoutRect* viewport) { viewport_ = viewport; }
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool Vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  Movement GetMovement() const { return movement_; }
  void SetMovement(Movement m) { movement_ = m; }
  // Seconds the elastic spring takes to bring the content back.
  float SpringTime() const { return springTime_; }
  void SetSpringTime(float seconds);
  bool Inertia() const { return inertia_; }
  void SetInertia(bool on) { inertia_ = on; }
  // Share of the velocity kept per second, 0..1.
  float DecelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float rate);
  // Layout units per wheel step.
  float WheelSensitivity() const { return wheelSensitivity_; }
  void SetWheelSensitivity(float units);
  // Layout units per second.
  Vector2 Velocity() const { return velocity_; }
  void SetVelocity(Vector2 v);
  bool IsDragging() const { return dragging_; }

  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float VerticalNormalizedPosition() { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);

  // Ends inertia and spring-back motion now.
  void StopMotion() { velocity_ = {}; }

  ScrollBar* HorizontalBar() const { return horizontalBar_.Get(); }
  void SetHorizontalBar(ScrollBar* bar);
  ScrollBar* VerticalBar() const { return verticalBar_.Get(); }
  void SetVerticalBar(ScrollBar* bar);

  // Raised with the normalized position.
  Signal<Vector2>& Moved() { return moved_; }

  void OnDragMayStart(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnWheel(PointerEventData& data) override;

 protected:
  // How far the content travels for a pointer travel since the drag began (both in viewport units). A
  // derived scroller can scale or bend it; the default is the pointer's own travel.
  virtual Vector2 DragTravel(Vector2 pointerTravel) const { return pointerTravel; }

  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Scroller>(); }
  void RemapReferences(const CloneMap& map) override;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 Size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
  };
  void UpdateBounds();
  Bounds ContentBounds() const;
  Vector2 Offset(Vector2 delta) const;
  // The position with each axis that is within a hair of an end put exactly on it.
  Vector2 AtEnds(Vector2 position) const;
  void SetContentPosition(Vector2 position);
  Vector2 ContentPosition() const;
  const Camera* ViewCamera() const;
  void UpdateBars(Vector2 normalized);
  void ListenToBar(ScrollBar* bar, bool vertical);
  void Remember();

  Handle<LayoutRect> content_;
  Handle<LayoutRect> viewport_;
  Handle<ScrollBar> horizontalBar_;
  Handle<ScrollBar> verticalBar_;
  bool horizontal_ = true;
  bool vertical_ = true;
  Movement movement_ = Movement::kElastic;
  float springTime_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float wheelSensitivity_ = 1;
  Signal<Vector2> moved_;

  // Run-time state, not copied.
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Bounds view_, content_bounds_;
  Bounds lastView_, lastContent_;
  Vector2 lastPosition_;
  bool haveLast_ = false;
  ListenerId horizontalListener_ = 0, verticalListener_ = 0;
};

}  // namespace engine
