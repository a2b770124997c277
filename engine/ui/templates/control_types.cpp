// Buttons, toggles and their sets, sliders, text fields and choices.
#include <algorithm>

#include "engine/ui/controls/controls.h"
#include "engine/ui/templates/ui_component_types.h"

namespace engine::ui_templates {

namespace {
using assets::ComponentSettings;

// Every control type in this file that takes settings calls this first, so "interactable" works
// the same on buttons, toggles, sliders, text fields and choices. ToggleSet does not go through it
// and takes only its own two keys.
void ApplyControl(Control& c, const ComponentSettings& s) {
  s.Apply<bool>("interactable", c, &Control::SetInteractable);
}

void ApplySlider(Slider& c, const ComponentSettings& s) {
  ApplyControl(c, s);
  // The range before the value, which it clamps; both ends at once, so a saved range above the default
  // one is not refused half-way.
  auto low = s.Get<float>("minValue"), high = s.Get<float>("maxValue");
  // "min" and "max" are second names, looked up only when the longer key gave nothing, so
  // "minValue" wins over "min".
  if (!low) low = s.Get<float>("min");
  if (!high) high = s.Get<float>("max");
  if (low || high) {
    // An end that is not given comes from the slider, moved if needed so the range does not turn
    // over. On a slider at 0..1, "minValue": 10 alone gives 10..10, and "maxValue": -5 alone gives
    // -5..-5. When both are given they go to SetRange as they stand.
    const float lo = low.value_or(high ? std::min(c.Min(), *high) : c.Min());
    const float hi = high.value_or(std::max(c.Max(), lo));
    // A refused range becomes a warning, and the settings below are still applied.
    try {
      c.SetRange(lo, hi);
    } catch (const std::exception& e) {
      s.Warn(low ? "minValue" : "maxValue", e.what());
    }
  }
  s.Apply<bool>("wholeNumbers", c, &Slider::SetWholeNumbers);
  s.Apply<bool>("vertical", c, &Slider::SetVertical);
  s.Apply<float>("value", c, &Slider::SetValueQuiet);
  // Applied after "value", so it has the last word when a template gives both.
  s.Apply<float>("normalizedValue", c, &Slider::SetNormalizedValue);
  s.Ref<Graphic>("fill", c, &Slider::SetFill);
}

void ApplyTextField(TextField& c, const ComponentSettings& s) {
  ApplyControl(c, s);
  // The limit first: it cuts the text.
  s.Apply<int>("characterLimit", c, &TextField::SetCharacterLimit);
  s.Apply<std::string>("text", c, &TextField::SetTextQuiet);
  s.Ref<Text>("view", c, &TextField::SetView);
}

void ApplyToggle(Toggle& c, const ComponentSettings& s) {
  ApplyControl(c, s);
  s.Apply<bool>("isOn", c, &Toggle::SetOnQuiet);
  // A second key for the same state; applied later, it overrides "isOn" when both are present.
  s.Apply<bool>("on", c, &Toggle::SetOnQuiet);
  s.Ref<ToggleSet>("group", c, &Toggle::SetGroup);
  s.Ref<Graphic>("mark", c, &Toggle::SetMark);
}

void ApplyChoice(Choice& c, const ComponentSettings& s) {
  ApplyControl(c, s);
  // The options go in before the value, so SetValueQuiet runs with the new list in place.
  s.Apply<std::vector<std::string>>("options", c, &Choice::SetOptions);
  s.Apply<int>("value", c, &Choice::SetValueQuiet);
  s.Ref<Text>("caption", c, &Choice::SetCaption);
}
}  // namespace

void RegisterControlTypes(assets::ComponentFactory& factory) {
  factory.Register<Button>("Button", [](Button& c, const ComponentSettings& s) {
    ApplyControl(c, s);
    s.Ref<Graphic>("target", c, &Button::SetTarget);
  });
  factory.Register<Toggle>("Toggle", &ApplyToggle);
  factory.Register<ToggleSet>("ToggleSet", [](ToggleSet& c, const ComponentSettings& s) {
    s.Apply<bool>("exclusive", c, &ToggleSet::SetExclusive);
    s.Apply<bool>("allowNone", c, &ToggleSet::SetAllowsNone);
  });
  factory.Register<Slider>("Slider", &ApplySlider);
  factory.Register<TextField>("TextField", &ApplyTextField);
  factory.Register<Choice>("Choice", &ApplyChoice);
}

}  // namespace engine::ui_templates
