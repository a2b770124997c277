/*
 * Moves a content rectangle inside a viewport in answer to drags, the wheel, scroll bars and its
 * own momentum. View and content bounds are cached in the viewport's local space, so UpdateBounds
 * has to run before Offset or AtEnds reads them. The event handlers place the content at once;
 * OnLateUpdate then applies spring and inertia, and tells the bars and listeners when something
 * differs from the last remembered state. Bars act on the content through the normalized setters
 * and are written back quietly, so the two directions do not set each other off.
 */
#include "engine/ui/scroll/scroller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clone_map.h"
#include "engine/core/engine.h"
#include "engine/core/finite.h"
#include "engine/render/camera.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

namespace {
// Closer than this to the end, the spring lets go and puts the content exactly at the end.
constexpr float kSpringSnap = 0.01f;
// Slower than this (units per second), inertia stops.
constexpr float kRestSpeed = 1.0f;

// A NaN comes back unchanged, as both comparisons are false, so the setters run CheckFinite before
// calling this.
float Clamp01(float v) {
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

// A critically damped spring towards `target` that takes about `smoothTime` to arrive.
float SpringTowards(float current, float target, float& velocity, float smoothTime, float dt) {
  // A spring time of 0 is allowed by SetSpringTime; the floor keeps the division below finite.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x): for x = 1 it gives 1 / 2.715, about 0.368. It stays between 0 and 1 for
  // every x from 0 up, so a long frame cannot make the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never past the end, and no endless creeping towards it.
  if (((target - current) > 0) == (out > target) || std::fabs(out - target) < kSpringSnap) {
    out = target;
    velocity = 0;
  }
  return out;
}

// The resistance of elastic content pulled past an end by `overStretch`.
float RubberDelta(float overStretch, float viewSize) {
  // Maps a pull to the smaller distance the content really moves, keeping its sign. A pull of 100
  // in a view of 400 gives (1 - 1 / 1.1375) * 400, about 48. However far the pull goes, the result
  // stays below the view's size. An empty view would divide by zero, so it gives 0.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

// Returns a reference, so the loops over axis 0 (x) and 1 (y) can write through it.
float& Axis(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float AxisOf(Vector2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}
}  // namespace

// Copies the settings and references but not the running state: velocity, drag, bounds and
// remembered values start afresh. The listener ids are left out too, as they name the original's
// registrations; the copy makes its own in OnEnable.
Scroller::Scroller(const Scroller& other)
    : Component(other),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontalBar_(other.horizontalBar_),
      verticalBar_(other.verticalBar_),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      movement_(other.movement_),
      springTime_(other.springTime_),
      inertia_(other.inertia_),
      decelerationRate_(other.decelerationRate_),
      wheelSensitivity_(other.wheelSensitivity_),
      moved_(other.moved_) {}

// The copy constructor leaves these four handles on the original's objects; here each is replaced
// by what the map gives for it.
void Scroller::RemapReferences(const CloneMap& map) {
  content_ = map.Map(content_);
  viewport_ = map.Map(viewport_);
  horizontalBar_ = map.Map(horizontalBar_);
  verticalBar_ = map.Map(verticalBar_);
}

// Falls back to the scroller's own rectangle when no viewport is set or the one set is gone.
LayoutRect* Scroller::Viewport() const {
  if (LayoutRect* v = viewport_.Get()) return v;
  return GetComponent<LayoutRect>();
}

void Scroller::SetSpringTime(float seconds) {
  springTime_ = std::max(0.0f, CheckFinite(seconds, "SetSpringTime", Owner().Name()));
}

void Scroller::SetDecelerationRate(float rate) {
  // The rate is the share of speed left after one second: 1 never slows down, 0 stops within a
  // frame.
  decelerationRate_ = Clamp01(CheckFinite(rate, "SetDecelerationRate", Owner().Name()));
}

void Scroller::SetWheelSensitivity(float units) {
  wheelSensitivity_ = CheckFinite(units, "SetWheelSensitivity", Owner().Name());
}

void Scroller::SetVelocity(Vector2 v) {
  velocity_ = CheckFinite(v, "SetVelocity", Owner().Name());
}

const Camera* Scroller::ViewCamera() const {
  const Canvas* canvas = Owner().GetComponentInParent<Canvas>();
  return canvas ? canvas->ViewCamera() : nullptr;
}

Vector2 Scroller::ContentPosition() const {
  LayoutRect* content = content_.Get();
  return content ? content->AnchoredPosition() : Vector2{};
}

// Applies no end limits; callers correct the position first. An axis that is switched off keeps
// its present value, whatever the caller asked for.
void Scroller::SetContentPosition(Vector2 position) {
  LayoutRect* content = content_.Get();
  if (!content) return;
  const Vector2 now = content->AnchoredPosition();
  if (!horizontal_) position.x = now.x;
  if (!vertical_) position.y = now.y;
  // Leaves the rectangle untouched when nothing would change.
  if (position == now) return;
  content->SetAnchoredPosition(position);
  UpdateBounds();
}

Scroller::Bounds Scroller::ContentBounds() const {
  LayoutRect* content = content_.Get();
  LayoutRect* view = Viewport();
  if (!content || !view) return {};
  const Transform& viewT = view->GetTransform();
  const Transform& contentT = content->GetTransform();
  const Vector3 scale = contentT.LocalScale();
  // The usual case, content right under the viewport and not rotated, is worked out without going through
  // world space, so an end position comes out exact rather than off by rounding.
  if (contentT.Parent() == &viewT && contentT.LocalRotation() == Quaternion{} && scale.x > 0 && scale.y > 0) {
    // With the content at x = 10, a local rectangle from -50 to 50 and scale 2, the bounds run
    // from -90 to 110.
    const Rect r = content->LocalRect();
    const Vector3 at = contentT.LocalPosition();
    return {{at.x + r.x * scale.x, at.y + r.y * scale.y}, {at.x + r.XMax() * scale.x, at.y + r.YMax() * scale.y}};
  }
  // Otherwise the bounds are the upright box around the four corners in viewport space. The
  // infinities make the first corner set both ends.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vector3& corner : content->WorldCorners()) {
    const Vector2 p = viewT.InverseTransformPoint(corner).XY();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo, hi};
}

// Refreshes view_ and content_bounds_ together; without a viewport both keep their old values.
void Scroller::UpdateBounds() {
  LayoutRect* view = Viewport();
  if (!view) return;
  const Rect r = view->LocalRect();
  view_ = {r.Min(), r.Max()};
  content_bounds_ = ContentBounds();
  // Content smaller than the view counts as the view's size, placed by its pivot: it has nowhere to go.
  const Vector2 pivot = content_.Get() ? content_.Get()->Pivot() : Vector2{};
  // A view 100 wide with content 60 wide and pivot 0.25 leaves 40 over: min moves down by 10 and
  // max up by 30, which makes the bounds 100 wide.
  const Vector2 excess = view_.Size() - content_bounds_.Size();
  for (int axis = 0; axis < 2; ++axis) {
    const float e = AxisOf(excess, axis);
    if (e <= 0) continue;
    Axis(content_bounds_.min, axis) -= e * AxisOf(pivot, axis);
    Axis(content_bounds_.max, axis) += e * (1 - AxisOf(pivot, axis));
  }
}

// The correction that brings the content back to its nearest end if it were moved by `delta`; zero
// while it still covers the view. For a view of 0 to 100 and content of 0 to 300, a delta of 20
// gives -20 and a delta of -250 gives 50. Free movement has no ends, so it gives zero.
Vector2 Scroller::Offset(Vector2 delta) const {
  Vector2 offset;
  if (movement_ == Movement::kFree) return offset;
  const Vector2 lo = content_bounds_.min + delta, hi = content_bounds_.max + delta;
  if (horizontal_) {
    if (lo.x > view_.min.x) {
      offset.x = view_.min.x - lo.x;
    } else if (hi.x < view_.max.x) {
      offset.x = view_.max.x - hi.x;
    }
  }
  if (vertical_) {
    if (hi.y < view_.max.y) {
      offset.y = view_.max.y - hi.y;
    } else if (lo.y > view_.min.y) {
      offset.y = view_.min.y - lo.y;
    }
  }
  return offset;
}

Vector2 Scroller::AtEnds(Vector2 position) const {
  LayoutRect* content = content_.Get();
  LayoutRect* view = Viewport();
  if (!content || !view) return position;
  const Transform& contentT = content->GetTransform();
  const Vector3 scale = contentT.LocalScale();
  // The sums below hold for an unrotated, positively scaled direct child of the view, the same
  // case ContentBounds works out directly; otherwise the position is returned as it came.
  if (contentT.Parent() != &view->GetTransform() || contentT.LocalRotation() != Quaternion{} || !(scale.x > 0) ||
      !(scale.y > 0))
    return position;
  // Anchored positions that put an edge of the content on the same edge of the view, worked out from the
  // edges themselves: the sum of rounded steps that led here is a little off.
  const Rect r = content->LocalRect();
  const Vector2 ref = content->AnchorReference();
  const Vector2 pivot = content->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    const float s = axis == 0 ? scale.x : scale.y;
    const float size = AxisOf(r.Size(), axis) * s;
    const float excess = std::max(0.0f, AxisOf(view_.Size(), axis) - size);
    const float low = AxisOf(r.Min(), axis) * s, high = AxisOf(r.Max(), axis) * s;
    // Solves for the position at which the content's scaled edge meets the view's edge. With a
    // view of 0 to 100, content of 0 to 300 and a zero reference, atMin is 0 and atMax is -200, so
    // a position of -199.995 becomes exactly -200. Content smaller than the view has its spare
    // room shared out by pivot, as in UpdateBounds, and both ends then coincide.
    const float atMin = AxisOf(view_.min, axis) + excess * AxisOf(pivot, axis) - low - AxisOf(ref, axis);
    const float atMax = AxisOf(view_.max, axis) - excess * (1 - AxisOf(pivot, axis)) - high - AxisOf(ref, axis);
    float& p = Axis(position, axis);
    for (float end : {atMin, atMax}) {
      if (std::fabs(p - end) < kSpringSnap) p = end;
    }
  }
  return position;
}

Vector2 Scroller::NormalizedPosition() {
  // Pending layout may still change the content's size, so it runs before the bounds are measured.
  LayoutSystem::Of(GetEngine()).Run();
  UpdateBounds();
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    // 0 means the lower or left edges meet, 1 the upper or right ones. With a view of 0 to 100 and
    // content of -50 to 250, 200 is hidden and the offset is 50, giving 0.25. Elastic content
    // pulled past an end gives values outside 0 to 1.
    const float hidden = AxisOf(content_bounds_.Size(), axis) - AxisOf(view_.Size(), axis);
    const float offset = AxisOf(view_.min, axis) - AxisOf(content_bounds_.min, axis);
    if (hidden <= 0) {
      Axis(out, axis) = offset > 0 ? 1.0f : 0.0f;
    } else {
      Axis(out, axis) = offset / hidden;
    }
  }
  return out;
}

void Scroller::SetNormalizedPosition(Vector2 p) {
  CheckFinite(p, "SetNormalizedPosition", Owner().Name());
  LayoutSystem::Of(GetEngine()).Run();
  UpdateBounds();
  Vector2 position = ContentPosition();
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = AxisOf(content_bounds_.Size(), axis) - AxisOf(view_.Size(), axis);
    // The reverse of NormalizedPosition: 0.25 with 200 hidden puts the content's min 50 below the
    // view's. The position then shifts by the difference from the present min. Values outside 0 to
    // 1 are not clamped here.
    const float newMin = AxisOf(view_.min, axis) - AxisOf(p, axis) * hidden;
    Axis(position, axis) += newMin - AxisOf(content_bounds_.min, axis);
  }
  SetContentPosition(position);
}

void Scroller::SetHorizontalNormalizedPosition(float v) {
  // The present value of the other axis is read and written back, so only x is meant to change.
  Vector2 p = NormalizedPosition();
  p.x = CheckFinite(v, "SetHorizontalNormalizedPosition", Owner().Name());
  SetNormalizedPosition(p);
}

void Scroller::SetVerticalNormalizedPosition(float v) {
  Vector2 p = NormalizedPosition();
  p.y = CheckFinite(v, "SetVerticalNormalizedPosition", Owner().Name());
  SetNormalizedPosition(p);
}

// Pressing stops coasting content at once, before the pointer has moved far enough to begin a
// drag.
void Scroller::OnDragMayStart(PointerEventData& data) {
  if (data.button != PointerButton::kLeft) return;
  velocity_ = {};
}

void Scroller::OnBeginDrag(PointerEventData& data) {
  if (data.button != PointerButton::kLeft || !content_ || !Viewport()) return;
  UpdateBounds();
  auto local = Viewport()->ScreenToLocal(data.position, ViewCamera());
  if (!local) return;
  // OnDrag measures from these two starting points instead of adding up steps, so rounding and
  // elastic resistance do not build up during the drag.
  pointerStart_ = *local;
  contentStart_ = ContentPosition();
  dragging_ = true;
}

void Scroller::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != PointerButton::kLeft || !content_ || !Viewport()) return;
  auto local = Viewport()->ScreenToLocal(data.position, ViewCamera());
  if (!local) return;
  UpdateBounds();
  Vector2 position = contentStart_ + DragTravel(*local - pointerStart_);
  // The cached bounds belong to the present position, so Offset is given the distance from there,
  // not from the drag's start.
  const Vector2 offset = Offset(position - ContentPosition());
  position += offset;
  if (movement_ == Movement::kClamped) position = AtEnds(position);
  if (movement_ == Movement::kElastic) {
    // The position is now at the end, and part of the pull is put back. Pulled 100 too far in a
    // view of 400, the offset is -100 and RubberDelta about -48, so the content rests about 48
    // past the end.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view_.Size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view_.Size().y);
  }
  SetContentPosition(position);
}

void Scroller::OnEndDrag(PointerEventData& data) {
  if (data.button != PointerButton::kLeft) return;
  // The velocity is kept, so inertia carries on from it at the next late update.
  dragging_ = false;
}

void Scroller::OnWheel(PointerEventData& data) {
  if (!content_) return;
  UpdateBounds();
  // Turning the wheel away from the user shows what is above: the content moves down.
  Vector2 delta{data.scrollDelta.x, -data.scrollDelta.y};
  // A scroller with one axis also follows a wheel that turns mainly along the other: with vertical
  // only, (3, 0) becomes (0, 3).
  if (vertical_ && !horizontal_ && std::fabs(delta.x) > std::fabs(delta.y)) delta = {0, delta.x};
  if (horizontal_ && !vertical_ && std::fabs(delta.y) > std::fabs(delta.x)) delta = {delta.y, 0};
  Vector2 position = ContentPosition() + delta * wheelSensitivity_;
  // Elastic content may be wheeled past its end; OnLateUpdate springs it back.
  if (movement_ == Movement::kClamped) position = AtEnds(position + Offset(position - ContentPosition()));
  SetContentPosition(position);
}

void Scroller::OnEnable() {
  UpdateBounds();
  // Taking the present state as remembered keeps the first late update silent unless something
  // changes before it.
  Remember();
  ListenToBar(horizontalBar_.Get(), false);
  ListenToBar(verticalBar_.Get(), true);
}

void Scroller::OnDisable() {
  dragging_ = false;
  velocity_ = {};
  if (ScrollBar* bar = horizontalBar_.Get()) bar->Changed().RemoveListener(horizontalListener_);
  if (ScrollBar* bar = verticalBar_.Get()) bar->Changed().RemoveListener(verticalListener_);
  horizontalListener_ = verticalListener_ = 0;
}

void Scroller::Remember() {
  lastView_ = view_;
  lastContent_ = content_bounds_;
  lastPosition_ = ContentPosition();
  haveLast_ = true;
}

void Scroller::OnLateUpdate() {
  if (!content_) return;
  UpdateBounds();
  // Unscaled time keeps scrolling independent of the game's time scale.
  const float dt = GetEngine().GetTime().UnscaledDelta();
  const Vector2 offset = Offset({});
  if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = ContentPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& speed = Axis(velocity_, axis);
      float& at = Axis(position, axis);
      if (movement_ == Movement::kElastic && AxisOf(offset, axis) != 0) {
        // The spring's target is the present position plus the offset, which is the end that was
        // passed.
        at = SpringTowards(at, at + AxisOf(offset, axis), speed, springTime_, dt);
      } else if (inertia_) {
        // The power makes the slowdown independent of frame rate: at rate 0.25, half a second
        // leaves 0.5, so a speed of 1000 becomes 500.
        speed *= std::pow(decelerationRate_, dt);
        if (std::fabs(speed) < kRestSpeed) speed = 0;
        at += speed * dt;
      } else {
        speed = 0;
      }
    }
    if (movement_ == Movement::kClamped) position += Offset(position - ContentPosition());
    SetContentPosition(AtEnds(position));
  }
  // During a drag the velocity follows the content's measured speed, smoothed so one jerky frame
  // does not decide the throw. At dt = 0.02 the share is 0.2, so from rest a speed of 500 raises
  // it to 100; from 0.1 seconds up the measured speed is taken whole. lastPosition_ is still the
  // earlier frame's, as Remember runs further down.
  if (dragging_ && inertia_ && dt > 0) {
    const Vector2 now = (ContentPosition() - lastPosition_) / dt;
    const float share = Clamp01(dt * 10);
    velocity_ = velocity_ + (now - velocity_) * share;
  }
  if (!haveLast_ || view_ != lastView_ || content_bounds_ != lastContent_ || ContentPosition() != lastPosition_) {
    // Once for both: setting the bars moves no layout, so the position is the same after them.
    const Vector2 normalized = NormalizedPosition();
    UpdateBars(normalized);
    // Remembered before listeners run, so a move made by a listener shows up as a change next
    // frame.
    Remember();
    moved_.Raise(normalized);
  }
}

void Scroller::SetHorizontalBar(ScrollBar* bar) {
  if (ScrollBar* old = horizontalBar_.Get()) old->Changed().RemoveListener(horizontalListener_);
  horizontalListener_ = 0;
  horizontalBar_ = bar;
  // While disabled nothing is registered; OnEnable will do it for the bar set here.
  if (IsActiveAndEnabled()) ListenToBar(bar, false);
}

void Scroller::SetVerticalBar(ScrollBar* bar) {
  if (ScrollBar* old = verticalBar_.Get()) old->Changed().RemoveListener(verticalListener_);
  verticalListener_ = 0;
  verticalBar_ = bar;
  if (IsActiveAndEnabled()) ListenToBar(bar, true);
}

void Scroller::ListenToBar(ScrollBar* bar, bool vertical) {
  if (!bar) return;
  // The bar may outlive the scroller, so the callback holds a handle and does nothing once the
  // scroller is gone.
  Handle<Scroller> self(this);
  const ListenerId id = bar->Changed().AddListener([self, vertical](float value) {
    Scroller* s = self.Get();
    if (!s) return;
    if (vertical) {
      s->SetVerticalNormalizedPosition(value);
    } else {
      s->SetHorizontalNormalizedPosition(value);
    }
  });
  (vertical ? verticalListener_ : horizontalListener_) = id;
}

void Scroller::UpdateBars(Vector2 normalized) {
  const Vector2 contentSize = content_bounds_.Size();
  const Vector2 viewSize = view_.Size();
  if (ScrollBar* bar = horizontalBar_.Get()) {
    // The handle shows the visible share: a view of 100 over content of 400 gives 0.25, and
    // content without size fills the bar.
    bar->SetHandleSize(contentSize.x > 0 ? Clamp01(viewSize.x / contentSize.x) : 1);
    // A raising set would call back into SetHorizontalNormalizedPosition with the clamped value
    // and cancel an elastic pull past the end.
    bar->SetValueQuietly(normalized.x);
  }
  if (ScrollBar* bar = verticalBar_.Get()) {
    bar->SetHandleSize(contentSize.y > 0 ? Clamp01(viewSize.y / contentSize.y) : 1);
    bar->SetValueQuietly(normalized.y);
  }
}

void ScrollBar::SetValue(float v) {
  v = Clamp01(CheckFinite(v, "SetValue", Owner().Name()));
  // Compared after clamping, so setting 1.5 on a bar already at 1 raises nothing.
  if (v == value_) return;
  // Stored before the event, so a listener that reads the bar sees the new value.
  value_ = v;
  changed_.Raise(v);
}

// Same checks as SetValue but no event; UpdateBars uses it to show a position the scroller already
// has.
void ScrollBar::SetValueQuietly(float v) {
  value_ = Clamp01(CheckFinite(v, "SetValue", Owner().Name()));
}

void ScrollBar::SetHandleSize(float s) {
  size_ = Clamp01(CheckFinite(s, "SetHandleSize", Owner().Name()));
}

}  // namespace engine
