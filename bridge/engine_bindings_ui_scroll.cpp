// Engine.UI: scroll containers and their bars.
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/engine_bindings_signal.h"
#include "engine/ui/scroll/scroller.h"

namespace bridge::detail {

namespace {
using namespace engine;

// Finds the signal again from its component. It takes a Component& so that RefTo can be given its
// address together with the scroller. The static_cast checks nothing at run time, so this function
// may only be paired with a Scroller.
Signal<Vector2>& MovedOf(Component& c) {
  return static_cast<Scroller&>(c).Moved();
}
// The same arrangement for scroll bars: only a ScrollBar may be passed, as the changed property
// does.
Signal<float>& ChangedOf(Component& c) {
  return static_cast<ScrollBar&>(c).Changed();
}
}  // namespace

void RegisterEngineUiScrollBindings(Binder& binder) {
  // The changed getter builds a ref from the bar and the address of ChangedOf instead of returning
  // the signal itself. It has no setter, so a script cannot replace the signal.
  binder.Class<ScrollBar, Component>("Engine.UI.ScrollBar")
      .Property("value", &ScrollBar::Value, &ScrollBar::SetValue)
      .Property("handleSize", &ScrollBar::HandleSize, &ScrollBar::SetHandleSize)
      .Property("vertical", &ScrollBar::Vertical, &ScrollBar::SetVertical)
      .Property("changed", [](ScrollBar& b) { return RefTo(b, &ChangedOf); });

  // Movement crosses as an int, with three constants naming its values. The isDragging and moved
  // properties can only be read.
  binder.Class<Scroller, Component>("Engine.UI.Scroller")
      .Constant("Free", static_cast<int>(Scroller::Movement::kFree))
      .Constant("Elastic", static_cast<int>(Scroller::Movement::kElastic))
      .Constant("Clamped", static_cast<int>(Scroller::Movement::kClamped))
      .Property("content", &Scroller::Content, &Scroller::SetContent)
      .Property("viewport", &Scroller::Viewport, &Scroller::SetViewport)
      .Property("horizontal", &Scroller::Horizontal, &Scroller::SetHorizontal)
      .Property("vertical", &Scroller::Vertical, &Scroller::SetVertical)
      .Property(
          "movement", [](const Scroller& s) { return static_cast<int>(s.GetMovement()); },
          [](Scroller& s, int m) {
            // Rejects numbers outside the three movements before the cast, which would accept
            // them. 2 passes, while 3 and -1 throw, and the scroller keeps its movement because
            // SetMovement is not reached.
            if (m < 0 || m > 2)
              throw std::invalid_argument("SetMovement failed for '" + s.Owner().Name() + "': unknown movement");
            s.SetMovement(static_cast<Scroller::Movement>(m));
          })
      .Property("springTime", &Scroller::SpringTime, &Scroller::SetSpringTime)
      .Property("inertia", &Scroller::Inertia, &Scroller::SetInertia)
      .Property("decelerationRate", &Scroller::DecelerationRate, &Scroller::SetDecelerationRate)
      .Property("wheelSensitivity", &Scroller::WheelSensitivity, &Scroller::SetWheelSensitivity)
      .Property("velocity", &Scroller::Velocity, &Scroller::SetVelocity)
      .Property("isDragging", &Scroller::IsDragging)
      .Property("normalizedPosition", &Scroller::NormalizedPosition, &Scroller::SetNormalizedPosition)
      .Property("horizontalNormalizedPosition", &Scroller::HorizontalNormalizedPosition,
                &Scroller::SetHorizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &Scroller::VerticalNormalizedPosition,
                &Scroller::SetVerticalNormalizedPosition)
      .Property("horizontalBar", &Scroller::HorizontalBar, &Scroller::SetHorizontalBar)
      .Property("verticalBar", &Scroller::VerticalBar, &Scroller::SetVerticalBar)
      .Property("moved", [](Scroller& s) { return RefTo(s, &MovedOf); })
      .Method("StopMotion", &Scroller::StopMotion);
}

}  // namespace bridge::detail
