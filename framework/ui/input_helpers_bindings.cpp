/*
 * Publishes the input widgets and frame animations to scripts through the binder.
 * RegisterUiWidgetBindings is the entry point: it registers the widget component types and then
 * runs three groups, for the press helpers, for UIPermeate with the tilt controller, and for the
 * animations. Each group opens a class under its script name and chains methods, fields and
 * properties onto the builder. Scripts look members up by these strings, so a C++ member can be
 * renamed as long as its string stays.
 */
#include "framework/ui/input_helpers_bindings.h"

#include <string>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/ui/base_member_bindings.h"
#include "framework/ui/frame_animation.h"
#include "framework/ui/hall_input_ctrl.h"
#include "framework/ui/press_buttons.h"
#include "framework/ui/ui_permeate.h"
#include "framework/ui/widget_component_types.h"

namespace CorvaneFramework {

namespace {

using engine::PointerEventData;
using Fn = bridge::LuaFunction;

void RegisterPressHelpers(bridge::Binder& binder) {
  // The pointer handlers are wrapped in lambdas whose first parameter is the exact widget class,
  // so the binder sees that class even where a handler is inherited.
  binder.Class<ButtonDown, engine::Component>("CorvaneFramework.ButtonDown")
      .Method("AddCallBack", &ButtonDown::AddCallBack)
      .Method("OnPointerDown", [](ButtonDown& self, PointerEventData& data) { self.OnPointerDown(data); })
      .Method("OnPointerUp", [](ButtonDown& self, PointerEventData& data) { self.OnPointerUp(data); });

  // Outside the namespace for scripts, unlike the other press helpers: game scripts reach it by its bare name.
  binder.Class<ButtonExtension, engine::Component>("ButtonExtension")
      .Method("SetOnPressLuaFunc", &ButtonExtension::SetOnPressLuaFunc)
      .Method("SetOnEndPressLuaFunc", &ButtonExtension::SetOnEndPressLuaFunc)
      .Method("SetPressDurationTime", &ButtonExtension::SetPressDurationTime)
      .Method("OnPointerDown", [](ButtonExtension& self, PointerEventData& data) { self.OnPointerDown(data); })
      .Method("OnPointerUp", [](ButtonExtension& self, PointerEventData& data) { self.OnPointerUp(data); })
      .Method("OnPointerExit", [](ButtonExtension& self, PointerEventData& data) { self.OnPointerExit(data); })
      .Method("OnPointerClick",
              [](ButtonExtension& self, PointerEventData& data) { self.OnPointerClick(data); })
      .Method("OnDestroy", [](ButtonExtension& self) { self.OnDestroy(); })
      .Field("pressDurationTime", &ButtonExtension::pressDurationTime)
      .Field("onPress", &ButtonExtension::onPress)
      .Field("onEndPress", &ButtonExtension::onEndPress);

  // AddCallback accepts a scene object as its first script argument and drops it; the button
  // receives only click, press, end and update. Removing that parameter would shift the functions
  // scripts pass by one place.
  binder.Class<LongPressButton, engine::Component>("CorvaneFramework.LongPressButton")
      .Method("OnPointerDown", [](LongPressButton& self, PointerEventData& data) { self.OnPointerDown(data); })
      .Method("OnPointerUp", [](LongPressButton& self, PointerEventData& data) { self.OnPointerUp(data); })
      .Method("AddCallback", [](LongPressButton& self, engine::SceneObject*, const Fn& click, const Fn& press,
                                const Fn& end, const Fn& update) { self.AddCallback(click, press, end, update); });

  binder.Class<DoubleClick, engine::Component>("CorvaneFramework.DoubleClick")
      .Method("AddCallback", &DoubleClick::AddCallback);
}

void RegisterOverlayAndTilt(bridge::Binder& binder) {
  // SubmitButtonEvent is static; its lambda takes a UIPermeate only to discard it, so that scripts
  // call it on an instance like the other methods.
  binder.Class<UIPermeate, engine::Component>("CorvaneFramework.UIPermeate")
      .Method("SetClickCallBack", &UIPermeate::SetClickCallBack)
      .Method("OnPointerUp", [](UIPermeate& self, PointerEventData& data) { self.OnPointerUp(data); })
      .Method("PressEvent", &UIPermeate::PressEvent)
      .Method("PressEventByName", &UIPermeate::PressEventByName)
      .Method("OnSubmit", [](UIPermeate& self, PointerEventData& data) { self.OnSubmit(data); })
      .Method("OnPointerDown", [](UIPermeate& self, PointerEventData& data) { self.OnPointerDown(data); })
      .Method("OnDestroy", [](UIPermeate& self) { self.OnDestroy(); })
      .Method("SubmitButtonEvent", [](UIPermeate&, engine::SceneObject* obj) { UIPermeate::SubmitButtonEvent(obj); });

  // UIConfig is a plain value type, so it is registered without the engine::Component base. It is
  // the element type of the uiConfigs field exposed below.
  binder.Class<UIConfig>("CorvaneFramework.UIConfig")
      .Field("uis", &UIConfig::uis)
      .Field("speedX", &UIConfig::speedX)
      .Field("speedY", &UIConfig::speedY)
      .Field("rate", &UIConfig::rate)
      .Field("dir", &UIConfig::dir)
      .Field("tempPos", &UIConfig::tempPos)
      .Field("uiPos", &UIConfig::uiPos);

  // Clearing start from a script freezes the elements where they are, since OnLateUpdate returns
  // at once while it is false.
  binder.Class<HallInputCtrl, engine::Component>("CorvaneFramework.HallInputCtrl")
      .Field("uiConfigs", &HallInputCtrl::uiConfigs)
      .Field("start", &HallInputCtrl::start)
      .Field("sensitivity", &HallInputCtrl::sensitivity);
}

// The fields live in the shared bases, whose member pointers name the base class.
using base_member::Getter;
using base_member::Setter;

// Adds the members both animation classes share. T is given explicitly and B is deduced from the
// builder, so one list serves two builder types and the script names cannot drift apart.
template <class T, class B>
void AnimationMembers(B& builder) {
  // The lambdas put T itself in each signature, where &T::Play would carry the type of whichever
  // base declares Play. FrameCount is passed a getter alone. The string Foward must keep its
  // spelling, because scripts find the property by it.
  builder.Method("OnComplete", [](T& self, const Fn& f) { self.OnComplete(f); })
      .Method("Play", [](T& self) { self.Play(); })
      .Method("PlayReverse", [](T& self) { self.PlayReverse(); })
      .Method("Pause", [](T& self) { self.Pause(); })
      .Method("Resume", [](T& self) { self.Resume(); })
      .Method("Stop", [](T& self) { self.Stop(); })
      .Method("Rewind", [](T& self) { self.Rewind(); })
      .Property("FPS", Getter<T>(&T::FPS), Setter<T>(&T::FPS))
      .Field("SpriteFrames", &T::SpriteFrames)
      .Property("IsPlaying", Getter<T>(&T::IsPlaying), Setter<T>(&T::IsPlaying))
      .Property("Foward", Getter<T>(&T::Foward), Setter<T>(&T::Foward))
      .Property("AutoPlay", Getter<T>(&T::AutoPlay), Setter<T>(&T::AutoPlay))
      .Property("Loop", Getter<T>(&T::Loop), Setter<T>(&T::Loop))
      .Property("ReturnStartFrame", Getter<T>(&T::ReturnStartFrame), Setter<T>(&T::ReturnStartFrame))
      .Property("FadeInTime", Getter<T>(&T::FadeInTime), Setter<T>(&T::FadeInTime))
      .Property("FadeOutTime", Getter<T>(&T::FadeOutTime), Setter<T>(&T::FadeOutTime))
      .Property("FrameCount", [](const T& self) { return self.FrameCount(); });
}

void RegisterAnimations(bridge::Binder& binder) {
  auto sprite = binder.Class<SpriteAnimation, engine::Component>("CorvaneFramework.SpriteAnimation");
  AnimationMembers<SpriteAnimation>(sprite);
  // These three methods are bound for SpriteAnimation alone and therefore stay out of the shared
  // list.
  sprite.Method("GetCurFrame", [](const SpriteAnimation& self) { return self.GetCurFrame(); })
      .Method("GetDelta", &SpriteAnimation::GetDelta)
      .Method("SetCurFrame", &SpriteAnimation::SetCurFrame);
  auto renderer =
      binder.Class<SpriteRendererAnimation, engine::Component>("CorvaneFramework.SpriteRendererAnimation");
  AnimationMembers<SpriteRendererAnimation>(renderer);
}

}  // namespace

void RegisterUiWidgetBindings(bridge::Binder& binder) {
  // The widgets scripts can reach can also come from templates.
  RegisterWidgetComponentTypes();
  RegisterPressHelpers(binder);
  RegisterOverlayAndTilt(binder);
  RegisterAnimations(binder);
}

}  // namespace CorvaneFramework
