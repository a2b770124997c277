// Press helpers: Lua calls on press and release, a long press with start and end calls, a tap / long
// press / held-repeat button with a movement tolerance, and a double tap anywhere on the screen.
#pragma once

#include <memory>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_handlers.h"

namespace CorvaneFramework {

class ButtonDown : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  void AddCallBack(const bridge::LuaFunction& down, const bridge::LuaFunction& up);
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  bridge::LuaFunction downFunc;
  bridge::LuaFunction upFunc;

 protected:
  void OnDestroy() override;
};

// Held longer than pressDurationTime: onPress once; the release (or the finger leaving the element)
// after that: onEndPress once.
class ButtonExtension : public engine::Component,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler,
                        public engine::PointerExitHandler,
                        public engine::PointerClickHandler {
 public:
  void SetOnPressLuaFunc(const bridge::LuaFunction& func) { onPress = func; }
  void SetOnEndPressLuaFunc(const bridge::LuaFunction& func) { onEndPress = func; }
  void SetPressDurationTime(float seconds) { pressDurationTime = seconds; }

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnDestroy() override;

  float pressDurationTime = 1;
  bridge::LuaFunction onPress;
  bridge::LuaFunction onEndPress;
  bool isDown = false;
  bool isPress = false;
  float downTime = 0;

 protected:
  void OnUpdate() override;

 private:
  void EndPress();
};

// The release is polled from the input (anywhere on the screen), so a finger that slides off the element
// still ends the press.
class LongPressButton : public engine::Component,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler {
 public:
  // The scene object argument is accepted for the scripts' calling convention and not used.
  void AddCallback(const bridge::LuaFunction& click, const bridge::LuaFunction& longPress,
                   const bridge::LuaFunction& end, const bridge::LuaFunction& longUpdate);
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData&) override {}

  float maxDistance = 0.1f;
  engine::Vector2 mouseDownPos;
  engine::Vector2 mouseUpPos;
  bool isDown = false;
  bool isUp = false;
  bool isShowTips = false;
  float lastUpBtnTime = 0;
  float duration = 1;
  bridge::LuaFunction clickFunc;
  bridge::LuaFunction longPressFunc;
  bridge::LuaFunction endFunc;
  bridge::LuaFunction longUpdateFunc;

 protected:
  void OnUpdate() override;
  void OnDestroy() override;
  // A copy keeps the tolerance and the duration; a press in progress and the script's functions stay
  // with the original.
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::make_unique<LongPressButton>();
    copy->maxDistance = maxDistance;
    copy->duration = duration;
    return copy;
  }

 private:
  bool WithinTolerance() const;
};

// Two releases of the primary pointer within half a second, anywhere on the screen.
class DoubleClick : public engine::Component {
 public:
  static constexpr float kWindow = 0.5f;
  void AddCallback(const bridge::LuaFunction& f) { func = f; }

  float time = 0;
  int count = 0;
  bridge::LuaFunction func;

 protected:
  void OnUpdate() override;
  void OnDestroy() override;
};

// True when the primary pointer (the mouse button or the first touch) was released this frame.
bool PrimaryReleasedThisFrame(engine::Engine& engine);
// Where the primary pointer is: the first touch while one is down, else the mouse.
engine::Vector2 PrimaryPosition(engine::Engine& engine);

}  // namespace CorvaneFramework
