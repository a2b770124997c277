// Engine.UI controls: Button, Toggle, ToggleSet, Slider, TextField, Choice, and Submit(object).
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/engine_bindings_signal.h"
#include "engine/ui/controls/controls.h"

namespace bridge::detail {

namespace {
using namespace engine;

// Gives scripts the engine's UI controls as properties and methods, with their signals reached
// through small accessor functions. A signal property passes RefTo the control and the matching
// accessor, which takes a Component and casts it back to the concrete control to reach the signal.
// That cast is unchecked, so each accessor must be paired with the class it casts to, as the
// registrations do. Lists of toggles go out as handles instead of raw pointers.
Signal<>& ClickedOf(Component& c) {
  return static_cast<Button&>(c).clicked;
}
Signal<bool>& ToggleChangedOf(Component& c) {
  return static_cast<Toggle&>(c).changed;
}
Signal<float>& SliderChangedOf(Component& c) {
  return static_cast<Slider&>(c).changed;
}
Signal<std::string>& FieldChangedOf(Component& c) {
  return static_cast<TextField&>(c).changed;
}
// TextField has two signals of the same type, so the compiler would not notice if this accessor
// and FieldChangedOf were swapped in the registration.
Signal<std::string>& FieldEndedOf(Component& c) {
  return static_cast<TextField&>(c).editEnded;
}
Signal<int>& ChoiceChangedOf(Component& c) {
  return static_cast<Choice&>(c).changed;
}

// Builds one handle from each pointer in the range, keeping order and length; an empty input gives
// an empty list.
std::vector<Handle<Toggle>> Handles(const std::vector<Toggle*>& toggles) {
  return {toggles.begin(), toggles.end()};
}
}  // namespace

// Control is registered before the controls that name it as a base, and each of those lists its
// whole chain up to Component.
void RegisterEngineUiControlBindings(Binder& binder) {
  binder.Class<Control, Component>("Engine.UI.Control")
      .Property("interactable", &Control::IsInteractable, &Control::SetInteractable);

  // clicked has a getter and no setter, so a script can use the signal but not assign another in
  // its place. The signals of the other controls follow the same rule.
  binder.Class<Button, Control, Component>("Engine.UI.Button")
      .Property("clicked", [](Button& b) { return RefTo(b, &ClickedOf); })
      .Property("target", &Button::Target, &Button::SetTarget);

  // Based on Component and not on Control, so it does not take part in the interactable property.
  binder.Class<ToggleSet, Component>("Engine.UI.ToggleSet")
      .Property("exclusive", &ToggleSet::IsExclusive, &ToggleSet::SetExclusive)
      .Property("allowNone", &ToggleSet::AllowsNone, &ToggleSet::SetAllowsNone)
      .Property("anyOn", &ToggleSet::AnyOn)
      .Method("Toggles", [](const ToggleSet& s) { return Handles(s.Toggles()); })
      .Method("OnToggles", [](const ToggleSet& s) { return Handles(s.OnToggles()); })
      .Method("SetAllOff", &ToggleSet::SetAllOff);

  // isOn and on are two names for one pair of accessors; a change to one has to be made to the
  // other as well.
  binder.Class<Toggle, Control, Component>("Engine.UI.Toggle")
      .Property("isOn", &Toggle::IsOn, &Toggle::SetOn)
      .Property("on", &Toggle::IsOn, &Toggle::SetOn)
      .Property("group", &Toggle::Group, &Toggle::SetGroup)
      .Property("mark", &Toggle::Mark, &Toggle::SetMark)
      .Property("changed", [](Toggle& t) { return RefTo(t, &ToggleChangedOf); })
      .Method("SetOnQuiet", &Toggle::SetOnQuiet);

  // The range ends have two names each, minValue with min and maxValue with max, and both names
  // reach the same accessors.
  binder.Class<Slider, Control, Component>("Engine.UI.Slider")
      .Property("value", &Slider::Value, &Slider::SetValue)
      .Property("minValue", &Slider::Min, &Slider::SetMin)
      .Property("maxValue", &Slider::Max, &Slider::SetMax)
      .Property("min", &Slider::Min, &Slider::SetMin)
      .Property("max", &Slider::Max, &Slider::SetMax)
      .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
      .Property("vertical", &Slider::IsVertical, &Slider::SetVertical)
      .Property("normalizedValue", &Slider::NormalizedValue, &Slider::SetNormalizedValue)
      .Property("fill", &Slider::Fill, &Slider::SetFill)
      .Property("changed", [](Slider& s) { return RefTo(s, &SliderChangedOf); })
      .Method("SetRange", &Slider::SetRange)
      .Method("SetValueQuiet", &Slider::SetValueQuiet);

  // isEditing can only be read; scripts act on an edit through Type and FinishEdit.
  binder.Class<TextField, Control, Component>("Engine.UI.TextField")
      .Property("text", &TextField::GetText, &TextField::SetText)
      .Property("characterLimit", &TextField::CharacterLimit, &TextField::SetCharacterLimit)
      .Property("isEditing", &TextField::IsEditing)
      .Property("view", &TextField::View, &TextField::SetView)
      .Property("changed", [](TextField& f) { return RefTo(f, &FieldChangedOf); })
      .Property("editEnded", [](TextField& f) { return RefTo(f, &FieldEndedOf); })
      .Method("SetTextQuiet", &TextField::SetTextQuiet)
      .Method("Type", [](TextField& f, const std::string& s) { f.Type(s); })
      .Method("FinishEdit", &TextField::FinishEdit);

  // options is read or replaced as a whole, while AddOption and ClearOptions work on the existing
  // list. chosenText is read only.
  binder.Class<Choice, Control, Component>("Engine.UI.Choice")
      .Property("options", &Choice::Options, &Choice::SetOptions)
      .Property("value", &Choice::Value, &Choice::SetValue)
      .Property("chosenText", &Choice::ChosenText)
      .Property("caption", &Choice::Caption, &Choice::SetCaption)
      .Property("changed", [](Choice& c) { return RefTo(c, &ChoiceChangedOf); })
      .Method("AddOption", &Choice::AddOption)
      .Method("ClearOptions", &Choice::ClearOptions)
      .Method("SetValueQuiet", &Choice::SetValueQuiet)
      .Method("Choose", &Choice::Choose);

  binder.StaticClass("Engine.UI.Submit").Function("Send", [](SceneObject& o) { return SendSubmit(o); });
}

}  // namespace bridge::detail
