/*
 * Turns clicks, submits, drags and typed text into value changes, and pushes each new value to a
 * linked graphic and to listeners. Input handlers check Takes() first and then go through the same
 * setters that code uses. In Toggle, Slider, TextField and Choice those setters meet in a private
 * Apply, which drops unchanged values, stores the new one, refreshes the linked graphic and raises
 * the signal last, so a listener finds value and graphic already in step. A Toggle and its
 * ToggleSet call each other: the toggle reports being turned on, and the set applies off to the
 * rest.
 */
#include "engine/ui/controls/controls.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/finite.h"
#include "engine/core/receivers.h"
#include "engine/text/utf8.h"
#include "engine/ui/layout/layout_rect.h"

namespace engine {

int SendSubmit(SceneObject& target) {
  if (target.IsDestroyed() || !target.IsActiveInHierarchy()) return 0;
  PointerEventData data;
  return ForEachReceiver<SubmitHandler>(target, [&](SubmitHandler& h) { h.OnSubmit(data); });
}

// Button

void Button::SetTarget(Graphic* target) {
  target_ = target;
  if (target) target->SetPickable(true);
}

void Button::OnPointerClick(PointerEventData& data) {
  if (!Takes() || data.button != PointerButton::kLeft) return;
  clicked.Raise();
}

void Button::OnSubmit(PointerEventData&) {
  if (Takes()) clicked.Raise();
}

// Toggle

void Toggle::SetOn(bool on) {
  Apply(on, true);
}
void Toggle::SetOnQuiet(bool on) {
  Apply(on, false);
}

// The value is stored before the set is told. Turning the others off comes back through this
// method with on false, which skips the TurnedOn branch, so the two classes do not recurse.
void Toggle::Apply(bool on, bool raise) {
  if (on == on_) return;
  on_ = on;
  ShowMark();
  // The others go off first, so a listener of this one's change finds the set as it now stands (one on).
  Handle<Toggle> self(this);
  if (on) {
    if (ToggleSet* set = group_.Get()) set->TurnedOn(*this, raise);
  }
  // Listeners of the other toggles have run by now and may have destroyed this one, so the handle
  // is checked before its signal is touched.
  if (raise && self.Get()) changed.Raise(on);
}

void Toggle::ShowMark() {
  if (Graphic* mark = mark_.Get()) mark->SetEnabled(on_);
}

void Toggle::SetMark(Graphic* mark) {
  mark_ = mark;
  ShowMark();
}

// Leaves the old set before joining the new one. group_ is assigned before Add and TurnedOn
// because Toggles() lists only those whose Group() is that set. Joining an exclusive set while on
// turns its other toggles off, with their signals raised.
void Toggle::SetGroup(ToggleSet* group) {
  if (group == group_.Get()) return;
  if (ToggleSet* old = group_.Get()) old->Remove(*this);
  group_ = group;
  if (group) {
    group->Add(*this);
    if (on_) group->TurnedOn(*this, true);
  }
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (!Takes() || data.button != PointerButton::kLeft) return;
  if (on_) {
    // Only this input path asks MayTurnOff; SetOn(false) from code can leave a set with none on.
    if (ToggleSet* set = group_.Get(); set && !set->MayTurnOff(*this)) return;
    SetOn(false);
  } else {
    SetOn(true);
  }
}

// Borrows the click path, set rule included. The button is forced to left because OnPointerClick
// ignores the others.
void Toggle::OnSubmit(PointerEventData& data) {
  data.button = PointerButton::kLeft;
  OnPointerClick(data);
}

void Toggle::RemapReferences(const CloneMap& map) {
  mark_ = map.Map(mark_);
  // The copy constructor leaves group_ empty and keeps the source's set in copiedGroup_, so a copy
  // is in no set's list until this runs.
  ToggleSet* set = map.Map(copiedGroup_.Get());
  copiedGroup_ = nullptr;
  // Quietly: a copy coming into being changes no one's value.
  const bool on = on_;
  // With on_ false, SetGroup skips TurnedOn, which would otherwise turn off the toggles already in
  // the set and raise their signals. The value is put back afterwards.
  on_ = false;
  SetGroup(set);
  on_ = on;
}

void Toggle::OnDestroy() {
  if (ToggleSet* set = group_.Get()) set->Remove(*this);
}

// ToggleSet

std::vector<Toggle*> ToggleSet::Toggles() const {
  std::vector<Toggle*> out;
  for (const auto& h : toggles_) {
    if (auto* t = dynamic_cast<Toggle*>(h.Get()); t && t->Group() == this) out.push_back(t);
  }
  return out;
}

std::vector<Toggle*> ToggleSet::OnToggles() const {
  std::vector<Toggle*> out = Toggles();
  // Toggles that are on but disabled or inactive do not count, which also affects AnyOn and
  // MayTurnOff.
  std::erase_if(out, [](Toggle* t) { return !t->IsOn() || !t->IsActiveAndEnabled(); });
  return out;
}

void ToggleSet::SetAllOff() {
  for (Toggle* t : Toggles()) {
    if (Handle<Toggle> h(t); h.Get()) h.Get()->SetOn(false);
  }
}

// Add and Remove also sweep out handles whose toggle is gone, so the list does not gather dead
// entries.
void ToggleSet::Add(Toggle& t) {
  std::erase_if(toggles_, [](const Handle<Component>& h) { return !h.Get(); });
  toggles_.emplace_back(&t);
}

void ToggleSet::Remove(Toggle& t) {
  std::erase_if(toggles_, [&](const Handle<Component>& h) { return !h.Get() || h.Get() == &t; });
}

void ToggleSet::TurnedOn(Toggle& t, bool raise) {
  if (!exclusive_) return;
  for (Toggle* other : Toggles()) {
    if (other != &t && other->IsOn()) other->Apply(false, raise);
  }
}

// With A on and B off, OnToggles() holds just A, so A may not go off. With both on in a
// non-exclusive set, either may.
bool ToggleSet::MayTurnOff(const Toggle& t) const {
  if (allowNone_) return true;
  for (Toggle* other : OnToggles()) {
    if (other != &t) return true;
  }
  return false;
}

// Slider

float Slider::Clamp(float v) const {
  v = std::clamp(v, min_, max_);
  // Rounding can leave the range, so the result is clamped again to the whole numbers inside it.
  // With 0.5..3.5, a value of 3.5 rounds to 4 and comes back as 3.
  return whole_ ? std::clamp(std::round(v), std::ceil(min_), std::floor(max_)) : v;
}

void Slider::SetValue(float v) {
  Apply(CheckFinite(v, "SetValue", Owner().Name()), true);
}
void Slider::SetValueQuiet(float v) {
  Apply(CheckFinite(v, "SetValue", Owner().Name()), false);
}

void Slider::Apply(float v, bool raise) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  ShowFill();
  if (raise) changed.Raise(v);
}

void Slider::SetRange(float min, float max) {
  CheckFinite(min, "SetRange", Owner().Name());
  CheckFinite(max, "SetRange", Owner().Name());
  if (min > max) throw std::invalid_argument("SetRange failed for '" + Owner().Name() + "': min above max");
  min_ = min;
  max_ = max;
  Apply(value_, true);
  // Apply returns early when the value stays the same, yet the fill depends on the range too: 5 in
  // 0..10 fills half, 5 in 0..20 a quarter.
  ShowFill();
}

void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Apply(value_, true);
}

float Slider::NormalizedValue() const {
  // A range of zero width gives 0 instead of dividing by zero.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}

void Slider::SetNormalizedValue(float t) {
  CheckFinite(t, "SetNormalizedValue", Owner().Name());
  Apply(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_), true);
}

void Slider::SetFill(Graphic* fill) {
  fill_ = fill;
  ShowFill();
}

// Writes only the anchors along the slider's axis and keeps the other axis as it was. A value of
// 15 in 10..30 puts the high anchor at 0.25.
void Slider::ShowFill() {
  Graphic* fill = fill_.Get();
  LayoutRect* r = fill ? fill->OwnRect() : nullptr;
  if (!r) return;
  // The fill spans from the low end of its parent to the value.
  const float t = NormalizedValue();
  if (vertical_) {
    r->SetAnchors({r->AnchorLow().x, 0}, {r->AnchorHigh().x, t});
  } else {
    r->SetAnchors({0, r->AnchorLow().y}, {t, r->AnchorHigh().y});
  }
}

void Slider::FollowPointer(const PointerEventData& data) {
  const LayoutRect* rect = Owner().GetComponent<LayoutRect>();
  if (!rect || rect->IsEmpty()) return;
  const std::optional<Vector2> local = rect->ScreenToLocal(data.position);
  if (!local) return;
  const Rect l = rect->LocalRect();
  // Measured from the rectangle's low edge: local x 50 in a rectangle starting at -100 and 200
  // wide gives 0.75. A pointer dragged past either end gives a value outside 0..1, which
  // SetNormalizedValue clamps.
  const float t = vertical_ ? (local->y - l.y) / l.height : (local->x - l.x) / l.width;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (Takes()) FollowPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (Takes()) FollowPointer(data);
}

// TextField

std::string TextField::Limited(std::string text) const {
  if (limit_ <= 0) return text;
  std::size_t pos = 0;
  for (int n = 0; n < limit_ && pos < text.size(); ++n) text::DecodeNext(text, pos);
  text.resize(pos);
  return text;
}

void TextField::Apply(std::string text, bool raise) {
  text = Limited(std::move(text));
  if (text == text_) return;
  text_ = std::move(text);
  if (Text* view = view_.Get()) view->SetText(text_);
  if (raise) changed.Raise(text_);
}

void TextField::SetText(std::string text) {
  Apply(std::move(text), true);
}
void TextField::SetTextQuiet(std::string text) {
  Apply(std::move(text), false);
}

void TextField::SetCharacterLimit(int limit) {
  if (limit < 0)
    throw std::invalid_argument("SetCharacterLimit failed for '" + Owner().Name() + "': negative limit");
  limit_ = limit;
  Apply(text_, true);
}

// Edits a local copy and applies it once, so a whole batch of typed characters raises changed at
// most once.
void TextField::Type(std::string_view typed) {
  editing_ = true;
  std::string text = text_;
  std::size_t pos = 0;
  while (pos < typed.size()) {
    const std::size_t start = pos;
    const char32_t c = text::DecodeNext(typed, pos);
    if (c == U'\b') {
      // Back over continuation bytes to the start of the last code point.
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
      continue;
    }
    std::string next = text;
    // Copies the original bytes of the character rather than encoding it again.
    next.append(typed.substr(start, pos - start));
    // A full field takes no more, as a keyboard's field would.
    if (Limited(next).size() < next.size()) continue;
    text = std::move(next);
  }
  Apply(std::move(text), true);
}

void TextField::FinishEdit() {
  // Cleared before the signal, so a listener that asks IsEditing() gets false.
  editing_ = false;
  editEnded.Raise(text_);
}

void TextField::SetView(Text* view) {
  view_ = view;
  if (view) view->SetText(text_);
}

void TextField::OnPointerClick(PointerEventData& data) {
  if (Takes() && data.button == PointerButton::kLeft) editing_ = true;
}

void TextField::OnSubmit(PointerEventData&) {
  if (Takes()) FinishEdit();
}

void TextField::OnTextInput(std::string_view typed) {
  if (Takes()) Type(typed);
}

void TextField::OnEditDone() {
  if (Takes()) FinishEdit();
}

// Choice

int Choice::Clamp(int index) const {
  // An empty list is handled apart because std::clamp needs its low bound not above its high one,
  // and the high one would be -1.
  return options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Choice::Apply(int index, bool raise) {
  index = Clamp(index);
  if (index == value_) return;
  value_ = index;
  ShowCaption();
  if (raise) changed.Raise(index);
}

void Choice::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  value_ = Clamp(value_);
  // Refreshed even when the index stays, because the text at that index may be new.
  ShowCaption();
}

// The first option added to an empty list becomes the chosen one, as value_ is already 0; changed
// is not raised.
void Choice::AddOption(std::string option) {
  options_.push_back(std::move(option));
  ShowCaption();
}

void Choice::SetValue(int index) {
  Apply(index, true);
}
void Choice::SetValueQuiet(int index) {
  Apply(index, false);
}

// Unlike SetValue, which clamps, this rejects a bad index before anything changes.
void Choice::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(options_.size())) {
    throw std::out_of_range("Choose failed for '" + Owner().Name() + "': no option " + std::to_string(index));
  }
  Apply(index, true);
}

std::string Choice::ChosenText() const {
  return options_.empty() ? std::string() : options_[static_cast<std::size_t>(value_)];
}

void Choice::SetCaption(Text* caption) {
  caption_ = caption;
  ShowCaption();
}

void Choice::ShowCaption() {
  if (Text* caption = caption_.Get()) caption->SetText(ChosenText());
}

}  // namespace engine
