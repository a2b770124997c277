// Engine.Input: entries for the next frame start (pointer, touch, wheel, accelerometer, swipes) and the
// input state of this frame. Every entry point makes sure the pointer router is there to route them.
#include <optional>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_router.h"

namespace bridge::detail {

namespace {
using namespace engine;

// The router's return value is dropped because the call matters for its effect. Reads such as
// touchCount come through here as well, so a new entry should use In() and not call Input::Of
// directly.
Input& In() {
  Engine& e = Engine::Current();
  PointerRouter::Of(e);
  return Input::Of(e);
}
// An omitted id means the mouse: PointerDown(10, 20) acts on the mouse pointer and PointerDown(10,
// 20, 1) on pointer 1.
int Id(std::optional<int> id) {
  return id.value_or(kMousePointer);
}
}  // namespace

void RegisterEngineInputBindings(Binder& binder) {
  // Touch records are read-only for scripts; a touch is changed through SetTouch and EndTouch,
  // which take the id as a required argument.
  binder.Class<Touch>("Engine.Input.Touch")
      .ReadOnlyField("id", &Touch::id)
      .ReadOnlyField("position", &Touch::position)
      .ReadOnlyField("delta", &Touch::delta)
      .ReadOnlyField("pressure", &Touch::pressure)
      .ReadOnlyField("maxPressure", &Touch::maxPressure)
      .ReadOnlyField("began", &Touch::began);

  // The three pointer entries each come in two forms, two numbers or one Vector2, and both lead to
  // the same Input call: PointerDown(10, 20) equals PointerDown(Vector2(10, 20)). The optional id
  // comes last in both. The Mouse constant is the same value that Id() falls back to, so passing
  // it explicitly changes nothing.
  binder.StaticClass("Engine.Input")
      .Constant("Mouse", kMousePointer)
      .Function("PointerDown", [](float x, float y, std::optional<int> id) { In().PointerDown({x, y}, Id(id)); })
      .Function("PointerDown", [](Vector2 p, std::optional<int> id) { In().PointerDown(p, Id(id)); })
      .Function("PointerMove", [](float x, float y, std::optional<int> id) { In().PointerMove({x, y}, Id(id)); })
      .Function("PointerMove", [](Vector2 p, std::optional<int> id) { In().PointerMove(p, Id(id)); })
      .Function("PointerUp", [](float x, float y, std::optional<int> id) { In().PointerUp({x, y}, Id(id)); })
      .Function("PointerUp", [](Vector2 p, std::optional<int> id) { In().PointerUp(p, Id(id)); })
      .Function("Wheel", [](float dx, float dy) { In().Wheel({dx, dy}); })
      .Function("Swipe",
                [](Vector2 from, Vector2 to, int frames, std::optional<int> id) {
                  // The frame count goes on as given, with no range check at this level.
                  In().Swipe(from, to, frames, Id(id));
                })
      .Function("SetTouch",
                [](int id, float x, float y, float pressure, std::optional<float> max) {
                  // An omitted maximum becomes 1, so a pressure of 0.5 is recorded against 1,
                  // while SetTouch(1, 10, 20, 2, 4) records 2 against 4.
                  In().SetTouch(id, {x, y}, pressure, max.value_or(1));
                })
      .Function("EndTouch", [](int id) { In().EndTouch(id); })
      .Function("SetAcceleration", [](float x, float y, float z) { In().SetAcceleration({x, y, z}); })
      .Function("IsPressed", [](std::optional<int> id) { return In().IsPressed(Id(id)); })
      .Function("PressedThisFrame", [](std::optional<int> id) { return In().PressedThisFrame(Id(id)); })
      .Function("ReleasedThisFrame", [](std::optional<int> id) { return In().ReleasedThisFrame(Id(id)); })
      .Function("Position", [](std::optional<int> id) { return In().Position(Id(id)); })
      .Function("GetTouches", [] { return In().Touches(); })
      .StaticProperty("touchCount", [] { return In().TouchCount(); })
      .StaticProperty("acceleration", [] { return In().Acceleration(); })
      .StaticProperty("wheelDelta", [] { return In().WheelDelta(); });
}

}  // namespace bridge::detail
