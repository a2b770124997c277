// The standard controls. Each raises its signal only when its value really changes, and each has a quiet
// setter that changes the value without raising (for code that restores a saved state). A control that is
// not interactable ignores pointers and submits, though its value can still be set.
//
// Controls show their state through graphics they are linked with, when linked: a toggle's mark is shown
// while it is on, a slider's fill is stretched to the value, a text field's view shows its text, a
// choice's caption shows the chosen option.
#pragma once

#include <string>
#include <vector>

#include "engine/core/clone_map.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/gesture_handlers.h"
#include "engine/ui/graphics/graphic.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/signal.h"

namespace engine {

// Hands the submit event (the confirm key of a focused control) to the submit receivers of `target`;
// returns how many received it.
int SendSubmit(SceneObject& target);

class Control : public Component {
 public:
  Control() = default;
  Control(const Control&) = default;
  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }

 protected:
  bool Takes() const { return interactable_ && IsActiveAndEnabled(); }

 private:
  bool interactable_ = true;
};

class Button : public Control, public PointerClickHandler, public SubmitHandler {
 public:
  Button() = default;
  Button(const Button&) = default;
  Signal<> clicked;

  // The graphic that stands for the button (its background, say, on a child): it is made pickable, so a
  // press on it reaches the button.
  Graphic* Target() const { return target_.Get(); }
  void SetTarget(Graphic* target);

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(PointerEventData& data) override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Button>(); }
  void RemapReferences(const CloneMap& map) override { target_ = map.Map(target_); }

 private:
  Handle<Graphic> target_;
};

class Toggle;

// The rule over a set of toggles: when exclusive, turning one on turns the others off; unless none may be
// on, the last one on cannot be turned off by a click.
class ToggleSet : public Component {
 public:
  ToggleSet() = default;
  ToggleSet(const ToggleSet& other)
      : Component(other), exclusive_(other.exclusive_), allowNone_(other.allowNone_) {}

  bool IsExclusive() const { return exclusive_; }
  void SetExclusive(bool on) { exclusive_ = on; }
  bool AllowsNone() const { return allowNone_; }
  void SetAllowsNone(bool on) { allowNone_ = on; }

  std::vector<Toggle*> Toggles() const;
  std::vector<Toggle*> OnToggles() const;
  bool AnyOn() const { return !OnToggles().empty(); }
  // Turns every toggle off (raising their changed), whatever AllowsNone says.
  void SetAllOff();

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<ToggleSet>(); }

 private:
  friend class Toggle;
  void Add(Toggle& t);
  void Remove(Toggle& t);
  void TurnedOn(Toggle& t, bool raise);
  // Whether a click may turn `t` off.
  bool MayTurnOff(const Toggle& t) const;

  bool exclusive_ = true;
  bool allowNone_ = false;
  std::vector<Handle<Component>> toggles_;  // toggles, held as components: Toggle is defined below
};

class Toggle : public Control, public PointerClickHandler, public SubmitHandler {
 public:
  Toggle() = default;
  Toggle(const Toggle& other)
      : Control(other),
        changed(other.changed),
        on_(other.on_),
        copiedGroup_(other.group_),
        mark_(other.mark_) {}
  Signal<bool> changed;

  bool IsOn() const { return on_; }
  void SetOn(bool on);
  void SetOnQuiet(bool on);
  // A toggle in a set joins its rule (one on at a time when exclusive); null leaves the set.
  ToggleSet* Group() const { return group_.Get(); }
  void SetGroup(ToggleSet* group);
  Graphic* Mark() const { return mark_.Get(); }
  void SetMark(Graphic* mark);

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(PointerEventData& data) override;

 protected:
  void OnDestroy() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Toggle>(); }
  // A copy joins the copy of its set (or the same set when the set was not copied).
  void RemapReferences(const CloneMap& map) override;

 private:
  friend class ToggleSet;
  void Apply(bool on, bool raise);
  void ShowMark();

  bool on_ = false;
  Handle<ToggleSet> group_;
  Handle<ToggleSet> copiedGroup_;
  Handle<Graphic> mark_;
};

// A value between min and max set by pressing or dragging along the rectangle's width (or height when
// vertical).
class Slider : public Control, public PointerDownHandler, public DragHandler {
 public:
  Slider() = default;
  Slider(const Slider&) = default;
  Signal<float> changed;

  float Value() const { return value_; }
  // Clamped to min..max (rounded when whole numbers); non-finite values are refused.
  void SetValue(float v);
  void SetValueQuiet(float v);
  float Min() const { return min_; }
  float Max() const { return max_; }
  // min > max is refused with std::invalid_argument; the value is clamped into the new range (raising).
  void SetRange(float min, float max);
  void SetMin(float min) { SetRange(min, std::max(min, max_)); }
  void SetMax(float max) { SetRange(std::min(min_, max), max); }
  bool WholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  bool IsVertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  // 0 at min, 1 at max.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  Graphic* Fill() const { return fill_.Get(); }
  void SetFill(Graphic* fill);

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Slider>(); }
  void RemapReferences(const CloneMap& map) override { fill_ = map.Map(fill_); }

 private:
  float Clamp(float v) const;
  void Apply(float v, bool raise);
  void FollowPointer(const PointerEventData& data);
  void ShowFill();

  float value_ = 0, min_ = 0, max_ = 1;
  bool whole_ = false, vertical_ = false;
  Handle<Graphic> fill_;
};

// An editable line of text. Type(s) adds what a keyboard would (a "\b" removes the last character), never
// beyond the character limit (0: no limit; counted in code points, so Chinese texts count per character).
class TextField : public Control, public PointerClickHandler, public SubmitHandler, public TextInputHandler {
 public:
  TextField() = default;
  TextField(const TextField&) = default;
  Signal<std::string> changed;
  Signal<std::string> editEnded;

  const std::string& GetText() const { return text_; }
  // Cut to the character limit.
  void SetText(std::string text);
  void SetTextQuiet(std::string text);
  int CharacterLimit() const { return limit_; }
  // Negative is refused; a shorter limit cuts the text now (raising changed).
  void SetCharacterLimit(int limit);
  void Type(std::string_view typed);
  bool IsEditing() const override { return editing_; }
  // Ends an edit: "edit ended" with the text (also when no edit had begun, as a keyboard's done key).
  void FinishEdit();
  Text* View() const { return view_.Get(); }
  void SetView(Text* view);

  // A click begins editing; a submit ends it.
  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(PointerEventData& data) override;
  // A keyboard's text and done key, while editing (the pointer router checks).
  void OnTextInput(std::string_view typed) override;
  void OnEditDone() override;

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<TextField>(); }
  void RemapReferences(const CloneMap& map) override { view_ = map.Map(view_); }

 private:
  std::string Limited(std::string text) const;
  void Apply(std::string text, bool raise);

  std::string text_;
  int limit_ = 0;
  bool editing_ = false;
  Handle<Text> view_;
};

// One of a list of options. The value is the index of the chosen one (0 when there are none).
class Choice : public Control {
 public:
  Choice() = default;
  Choice(const Choice&) = default;
  Signal<int> changed;

  const std::vector<std::string>& Options() const { return options_; }
  // Keeps the value when it still names an option, else clamps it (quietly: the options changed, not the
  // choice).
  void SetOptions(std::vector<std::string> options);
  void AddOption(std::string option);
  void ClearOptions() { SetOptions({}); }
  int Value() const { return value_; }
  // Clamped to the options.
  void SetValue(int index);
  void SetValueQuiet(int index);
  // The option at `index` chosen; an index that names no option throws std::out_of_range.
  void Choose(int index);
  // The chosen option's text; empty without options.
  std::string ChosenText() const;
  Text* Caption() const { return caption_.Get(); }
  void SetCaption(Text* caption);

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Choice>(); }
  void RemapReferences(const CloneMap& map) override { caption_ = map.Map(caption_); }

 private:
  int Clamp(int index) const;
  void Apply(int index, bool raise);
  void ShowCaption();

  std::vector<std::string> options_;
  int value_ = 0;
  Handle<Text> caption_;
};

}  // namespace engine
