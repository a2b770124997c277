/*
 * Turns pointer events and per-frame polling into script calls. ButtonDown forwards events
 * directly, while ButtonExtension and LongPressButton note the press in the pointer event and
 * measure its length in OnUpdate, so their timed calls come on frame boundaries. DoubleClick takes
 * no pointer events and counts polled releases. Each class lets go of its Lua functions in
 * OnDestroy.
 */
#include "framework/ui/press_buttons.h"

#include <sstream>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "framework/ui/lua_calls.h"

namespace CorvaneFramework {

using engine::PointerEventData;

bool PrimaryReleasedThisFrame(engine::Engine& engine) {
  const engine::Input& in = engine::Input::Of(engine);
  return in.ReleasedThisFrame(engine::kMousePointer) || in.ReleasedThisFrame(0);
}

engine::Vector2 PrimaryPosition(engine::Engine& engine) {
  const engine::Input& in = engine::Input::Of(engine);
  // A touch lifted this frame is accepted too, so a caller reacting to the release gets the
  // finger's position instead of the mouse's.
  if (in.IsPressed(0) || in.ReleasedThisFrame(0)) return in.Position(0);
  return in.Position(engine::kMousePointer);
}

// ButtonDown

void ButtonDown::AddCallBack(const bridge::LuaFunction& down, const bridge::LuaFunction& up) {
  downFunc = down;
  upFunc = up;
}
void ButtonDown::OnPointerDown(PointerEventData&) { ui::CallIfSet(downFunc); }
void ButtonDown::OnPointerUp(PointerEventData&) { ui::CallIfSet(upFunc); }
void ButtonDown::OnDestroy() {
  ui::Release(downFunc);
  ui::Release(upFunc);
}

// ButtonExtension

void ButtonExtension::OnPointerDown(PointerEventData&) {
  isDown = true;
  downTime = 0;
}

void ButtonExtension::OnUpdate() {
  // Once onPress has fired, isPress stops the timer, so holding on does not call it again.
  if (!isDown || isPress) return;
  downTime += GetEngine().GetTime().Delta();
  if (downTime > pressDurationTime) {
    isPress = true;
    ui::CallIfSet(onPress);
  }
}

void ButtonExtension::EndPress() {
  isDown = false;
  // The flags are cleared before the script runs and the saved value decides the call. Release and
  // exit both come here, and whichever is second finds isPress false.
  const bool wasPress = isPress;
  isPress = false;
  if (wasPress) ui::CallIfSet(onEndPress);
}

void ButtonExtension::OnPointerUp(PointerEventData&) { EndPress(); }
void ButtonExtension::OnPointerExit(PointerEventData&) { EndPress(); }
void ButtonExtension::OnPointerClick(PointerEventData&) {}
void ButtonExtension::OnDestroy() {
  ui::Release(onPress);
  ui::Release(onEndPress);
}

// LongPressButton

void LongPressButton::AddCallback(const bridge::LuaFunction& click, const bridge::LuaFunction& longPress,
                                  const bridge::LuaFunction& end, const bridge::LuaFunction& longUpdate) {
  clickFunc = click;
  longPressFunc = longPress;
  endFunc = end;
  longUpdateFunc = longUpdate;
}

void LongPressButton::OnPointerDown(PointerEventData& data) {
  isDown = true;
  mouseDownPos = data.position;
  std::ostringstream line;
  line << "onPointerDown1111(" << mouseDownPos.x << ", " << mouseDownPos.y << ")";
  GetEngine().GetConsole().Log(line.str());
}

bool LongPressButton::WithinTolerance() const {
  return (mouseUpPos - mouseDownPos).Length() <= maxDistance;
}

void LongPressButton::OnUpdate() {
  engine::Engine& engine = GetEngine();
  const float now = static_cast<float>(engine.GetTime().Now());
  if (!isDown) {
    // The press counts from the last frame before it.
    lastUpBtnTime = now;
    return;
  }
  const float held = now - lastUpBtnTime;
  if (PrimaryReleasedThisFrame(engine)) isUp = true;
  // With a duration of 1 and the last idle frame at 10.0, a release seen at 10.6 ends here as a
  // tap, while one at 11.2 goes on to the long-press steps.
  if (isUp && held <= duration) {
    mouseUpPos = PrimaryPosition(engine);
    isDown = false;
    isUp = false;
    if (WithinTolerance()) ui::CallIfSet(clickFunc);
    return;
  }
  if (held > duration && !isShowTips) {
    isShowTips = true;
    mouseUpPos = PrimaryPosition(engine);
    if (WithinTolerance()) ui::CallIfSet(longPressFunc);
  } else if (held > 2 * duration) {
    // With a duration of 1 this runs on each frame once the hold passes 2 seconds, until the
    // release ends the press.
    ui::CallIfSet(longUpdateFunc);
  }
  // Tested after the long-press step, so a release on the very frame that passes the duration
  // still gives the start call before the end call.
  if (isShowTips && isUp) {
    isDown = false;
    isUp = false;
    isShowTips = false;
    ui::CallIfSet(endFunc);
  }
}

void LongPressButton::OnDestroy() {
  ui::Release(clickFunc);
  ui::Release(longPressFunc);
  ui::Release(endFunc);
  ui::Release(longUpdateFunc);
}

// DoubleClick

void DoubleClick::OnUpdate() {
  engine::Engine& engine = GetEngine();
  if (!PrimaryReleasedThisFrame(engine)) return;
  const float now = static_cast<float>(engine.GetTime().Now());
  count += 1;
  if (count == 1) time = now;
  // Releases at 3.0 and 3.4 are within kWindow and call func; releases at 3.0 and 3.7 are not, and
  // the count is cleared below.
  if (count > 1 && now - time <= kWindow) {
    count = 0;
    ui::CallIfSet(func);
    return;
  }
  if (now - time > kWindow) count = 0;
}

void DoubleClick::OnDestroy() { ui::Release(func); }

}  // namespace CorvaneFramework
