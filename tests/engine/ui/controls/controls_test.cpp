// Controls: signals raised only on real changes, quiet setters, toggle sets, slider pointer travel, text
// field limits and edits, choices, and buttons reached through pointer routing.
#include "engine/ui/controls/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Fixture for the control tests. Tests that tap go through queued input, a frame and pointer
// routing; the others call setters directly and read the signals through listeners that write to a
// local log.
class ControlsTest : public UiTest {
 protected:
  // The Image gives the box a graphic that pointer routing can hit, so a control made here can be
  // tapped. The default box spans x 260..460 and y 590..690. Controls made without a position lie
  // on top of each other, so tests that tap more than one control pass separate centres.
  template <class C>
  C* Make(const std::string& name, Vector2 center = {360, 640}, Vector2 size = {200, 100}) {
    LayoutRect* r = MakeBox(name, nullptr, center, size);
    r->Owner().AddComponent<Image>();
    return r->Owner().template AddComponent<C>();
  }
  // Each half gets its own frame, so the press is handled before the release is queued. Both
  // happen at the same point.
  void Tap(Vector2 p) {
    In().PointerDown({p.x, p.y});
    Frame();
    In().PointerUp({p.x, p.y});
    Frame();
  }
};

// The button spans x 260..460 and the cover x 380..460. A tap at 420 therefore lands on the cover,
// while 300 still reaches the button.
TEST_F(ControlsTest, ButtonClicksOnceThroughRoutingAndNotWhenCoveredOrNotInteractable) {
  auto* button = Make<Button>("Button", {360, 640});
  int clicks = 0;
  button->clicked.AddListener([&] { ++clicks; });
  Tap({360, 640});
  EXPECT_EQ(clicks, 1);
  // A pickable image above the button's right half takes the tap.
  MakeBox("Cover", nullptr, {420, 640}, {80, 100})->Owner().AddComponent<Image>();
  Tap({420, 640});
  EXPECT_EQ(clicks, 1);
  Tap({300, 640});
  EXPECT_EQ(clicks, 2);
  button->SetInteractable(false);
  Tap({300, 640});
  // The submit still counts one receiver although the button is not interactable. The return value
  // tells who was reached, not whether a click was raised, so the click count is checked
  // separately.
  EXPECT_EQ(SendSubmit(button->Owner()), 1);
  EXPECT_EQ(clicks, 2);
  button->SetInteractable(true);
  SendSubmit(button->Owner());
  EXPECT_EQ(clicks, 3);
}

// Keyboard entries carry no target: they go to whichever field is being edited. The test follows
// one edit from tap to done key, then checks that entries outside an edit are dropped with a
// warning.
TEST_F(ControlsTest, AKeyboardTypesIntoTheFieldATapBeganEditingAndItsDoneKeyEndsTheEdit) {
  auto* field = Make<TextField>("Name", {360, 640});
  auto* button = Make<Button>("Go", {360, 900});
  field->SetCharacterLimit(5);
  std::vector<std::string> ended, warnings;
  field->editEnded.AddListener([&](std::string s) { ended.push_back(s); });
  engine_->GetConsole().Subscribe([&](const ConsoleMessage& m) {
    if (m.type == MessageType::kWarning) warnings.push_back(m.text);
  });
  // Schedules one keyboard entry with no delay and runs a frame so that it is delivered before the
  // next check.
  auto keyboard = [&](InputEntry::Kind kind, std::string text = {}) {
    InputEntry e;
    e.kind = kind;
    e.text = std::move(text);
    In().Schedule(0, e);
    Frame();
  };
  // Nothing edited yet: the keyboard has nowhere to type.
  keyboard(InputEntry::Kind::kText, "Bob");
  EXPECT_EQ(field->GetText(), "");
  Tap({360, 640});
  EXPECT_TRUE(field->IsEditing());
  // Six characters against a limit of five: the "!" is cut off, and the exact list of warnings
  // below shows that this cut is silent.
  keyboard(InputEntry::Kind::kText, "Alice!");
  EXPECT_EQ(field->GetText(), "Alice");
  keyboard(InputEntry::Kind::kKey);
  EXPECT_FALSE(field->IsEditing());
  EXPECT_EQ(ended, (std::vector<std::string>{"Alice"}));
  // After the edit ended, and after a tap elsewhere took the keyboard, typing reaches no field.
  keyboard(InputEntry::Kind::kText, "x");
  Tap({360, 640});
  // The tap on the button moves the selection and so ends the second edit. That way out raises no
  // editEnded, which is why the list still holds one entry.
  Tap({360, 900});
  keyboard(InputEntry::Kind::kKey);
  EXPECT_EQ(field->GetText(), "Alice");
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(PointerRouter::Of(*engine_).Selected(), &button->Owner());
  EXPECT_EQ(warnings, (std::vector<std::string>{"Typed text 'Bob' dropped: no text field is being edited",
                                                "Typed text 'x' dropped: no text field is being edited",
                                                "Key 'enter' dropped: no text field is being edited"}));
}

// Each control goes through a real change, a repeat of the same value and a quiet set. One shared
// log then shows both which signals were raised and their order.
TEST_F(ControlsTest, ChangedIsRaisedOnlyWhenTheValueDiffersAndNeverByQuietSetters) {
  auto* toggle = Make<Toggle>("Toggle");
  auto* slider = Make<Slider>("Slider");
  auto* field = Make<TextField>("Field");
  auto* choice = Make<Choice>("Choice");
  choice->SetOptions({"a", "b", "c"});
  std::vector<std::string> log;
  // std::to_string turns a bool into 0 or 1 and a float into six decimals, hence "toggle 1" and
  // "slider 0.500000" in the expected log.
  toggle->changed.AddListener([&](bool v) { log.push_back("toggle " + std::to_string(v)); });
  slider->changed.AddListener([&](float v) { log.push_back("slider " + std::to_string(v)); });
  field->changed.AddListener([&](std::string v) { log.push_back("field " + v); });
  choice->changed.AddListener([&](int v) { log.push_back("choice " + std::to_string(v)); });
  toggle->SetOn(true);
  toggle->SetOn(true);
  toggle->SetOnQuiet(false);
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValue(7);  // clamped to 1
  slider->SetValue(1);
  slider->SetValueQuiet(0.25f);
  field->SetText("hi");
  field->SetText("hi");
  field->SetTextQuiet("x");
  choice->SetValue(2);
  choice->SetValue(9);  // clamped to 2: no change
  choice->SetValueQuiet(0);
  // The quiet set has already made the value 0, so choosing 0 changes nothing and raises no
  // signal.
  choice->Choose(0);
  EXPECT_EQ(log, (std::vector<std::string>{"toggle 1", "slider 0.500000", "slider 1.000000", "field hi",
                                           "choice 2"}));
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(slider->Value(), 0.25f);
  EXPECT_EQ(field->GetText(), "x");
  EXPECT_EQ(choice->Value(), 0);
  // Choose refuses an index outside the options, where SetValue clamps it, as 9 became 2 above.
  EXPECT_THROW(choice->Choose(3), std::out_of_range);
  EXPECT_THROW(choice->Choose(-1), std::out_of_range);
  EXPECT_THROW(slider->SetValue(NAN), std::invalid_argument);
  EXPECT_THROW(slider->SetRange(2, 1), std::invalid_argument);
}

// The boxes span x 75..125 and 275..325, so each tap reaches just one toggle.
TEST_F(ControlsTest, ToggleSetKeepsOneOnUnlessNoneIsAllowed) {
  SceneObject* setObject = SceneObject::Create("Set");
  auto* set = setObject->AddComponent<ToggleSet>();
  auto* a = Make<Toggle>("A", {100, 100}, {50, 50});
  auto* b = Make<Toggle>("B", {300, 100}, {50, 50});
  a->SetGroup(set);
  b->SetGroup(set);
  std::vector<std::string> log;
  a->changed.AddListener([&](bool v) { log.push_back("a" + std::to_string(v)); });
  // When b comes on, a is already off: the set is whole again by the time b's listeners hear of it.
  b->changed.AddListener([&](bool v) {
    log.push_back("b" + std::to_string(v) + " on:" + std::to_string(set->OnToggles().size()));
  });
  Tap({100, 100});
  Tap({300, 100});
  // Turning b on first turns a off and raises a's signal; b's own signal comes last and sees
  // exactly one toggle on.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0", "b1 on:1"}));
  // The last one on stays on when clicked.
  Tap({300, 100});
  EXPECT_TRUE(b->IsOn());
  // The same tap that was refused a moment ago now turns b off, leaving the set with none on.
  set->SetAllowsNone(true);
  Tap({300, 100});
  EXPECT_FALSE(b->IsOn());
  EXPECT_FALSE(set->AnyOn());
  // Not exclusive: both may be on.
  set->SetExclusive(false);
  a->SetOn(true);
  b->SetOn(true);
  EXPECT_EQ(set->OnToggles().size(), 2u);
  // A toggle destroyed leaves the set.
  Object::DestroyImmediate(&a->Owner());
  EXPECT_EQ(set->Toggles().size(), 1u);
}

TEST_F(ControlsTest, ToggleMarkFollowsTheState) {
  auto* toggle = Make<Toggle>("T");
  auto* mark = MakeBox("Mark", toggle->Owner().GetComponent<LayoutRect>(), {360, 640}, {10, 10})
                   ->Owner()
                   .AddComponent<Image>();
  toggle->SetMark(mark);
  // SetMark applies the current state at once: the toggle is off, so the mark is disabled without
  // waiting for a change.
  EXPECT_FALSE(mark->IsEnabled());
  // A quiet setter leaves out the signal, not the visuals, so the mark must still follow.
  toggle->SetOnQuiet(true);
  EXPECT_TRUE(mark->IsEnabled());
}

TEST_F(ControlsTest, SliderFollowsThePointerAlongItsWidth) {
  auto* slider = Make<Slider>("S", {360, 640}, {200, 40});
  slider->SetRange(0, 10);
  // The slider spans x 260..460 over a range of 0..10, so x 310 gives 50 / 200 * 10 = 2.5. With
  // whole numbers, x 329 gives 3.45, which rounds to 3. At 500, past the right edge, the value
  // stays at its maximum.
  struct Case {
    float x;
    bool whole;
    float want;
  } cases[] = {{260, false, 0}, {310, false, 2.5f}, {460, false, 10}, {500, false, 10}, {329, true, 3}};
  for (const Case& c : cases) {
    slider->SetWholeNumbers(c.whole);
    In().PointerDown({c.x, 640});
    Frame();
    In().PointerUp({c.x, 640});
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), c.want) << c.x;
  }
  slider->SetWholeNumbers(false);
  In().PointerDown({260, 640});
  Frame();
  // The pointer is still down, so the move drags the value: 140 / 200 * 10 = 7.
  In().PointerMove({400, 640});
  Frame();
  EXPECT_FLOAT_EQ(slider->Value(), 7);
  In().PointerUp({400, 640});
  Frame();
}

// The limit and the backspace both count code points, not bytes: each of the Chinese characters
// takes three bytes in UTF-8 but one place in the limit of four.
TEST_F(ControlsTest, TextFieldTypesWithinItsLimitInCodePointsAndEndsEdits) {
  auto* field = Make<TextField>("F");
  auto* view = MakeBox("View", nullptr, {0, 0}, {100, 20})->Owner().AddComponent<Text>();
  field->SetView(view);
  std::vector<std::string> changes, ended;
  field->changed.AddListener([&](std::string s) { changes.push_back(s); });
  field->editEnded.AddListener([&](std::string s) { ended.push_back(s); });
  field->SetCharacterLimit(4);
  field->Type("中文");
  // Two places are left, so "ab" goes in and "c" is dropped.
  field->Type("abc");
  EXPECT_EQ(field->GetText(), "中文ab");
  field->Type("\b");
  EXPECT_EQ(field->GetText(), "中文a");
  // Two backspaces in one call remove "a" and a whole Chinese character, yet raise a single
  // change. The empty string after it raises none.
  field->Type("\b\b");
  EXPECT_EQ(field->GetText(), "中");
  field->Type("");
  EXPECT_EQ(changes, (std::vector<std::string>{"中文", "中文ab", "中文a", "中"}));
  EXPECT_EQ(view->GetText(), "中");
  EXPECT_TRUE(field->IsEditing());
  SendSubmit(field->Owner());
  EXPECT_FALSE(field->IsEditing());
  // FinishEdit raises editEnded even though the submit has already ended the edit, so the text
  // appears twice in the list.
  field->FinishEdit();
  EXPECT_EQ(ended, (std::vector<std::string>{"中", "中"}));
  // A limit of 0 means no limit. Setting a lower limit later cuts the text already held.
  field->SetCharacterLimit(0);
  field->SetText("longer than four");
  EXPECT_EQ(field->GetText(), "longer than four");
  field->SetCharacterLimit(2);
  EXPECT_EQ(field->GetText(), "lo");
  EXPECT_THROW(field->SetCharacterLimit(-1), std::invalid_argument);
}

TEST_F(ControlsTest, ChoiceKeepsItsValueWithinTheOptionsAndShowsTheChosenOne) {
  auto* choice = Make<Choice>("C");
  auto* caption = MakeBox("Caption", nullptr, {0, 0}, {100, 20})->Owner().AddComponent<Text>();
  choice->SetCaption(caption);
  // With no options there is no chosen one, and the text is empty rather than an error.
  EXPECT_EQ(choice->ChosenText(), "");
  choice->AddOption("red");
  choice->AddOption("green");
  choice->AddOption("blue");
  EXPECT_EQ(caption->GetText(), "red");
  choice->Choose(2);
  EXPECT_EQ(caption->GetText(), "blue");
  // The value was 2, which the new list of one option does not have, so it falls back to 0 and the
  // caption follows.
  choice->SetOptions({"one"});
  EXPECT_EQ(choice->Value(), 0);
  EXPECT_EQ(caption->GetText(), "one");
}

TEST_F(ControlsTest, ACopiedToggleJoinsTheCopiedSet) {
  SceneObject* root = SceneObject::Create("Root");
  auto* set = root->AddComponent<ToggleSet>();
  // The toggle sits below the object that holds the set, so one Clone copies both. The copied
  // toggle must then point at the copied set, and the original set must not gain a member.
  SceneObject* child = SceneObject::Create("T", &root->GetTransform());
  child->AddComponent<Toggle>()->SetGroup(set);
  SceneObject* copy = SceneObject::Clone(*root);
  auto* copiedSet = copy->GetComponent<ToggleSet>();
  ASSERT_NE(copiedSet, set);
  ASSERT_EQ(copiedSet->Toggles().size(), 1u);
  EXPECT_EQ(set->Toggles().size(), 1u);
  EXPECT_EQ(copiedSet->Toggles()[0]->Group(), copiedSet);
}

}  // namespace
}  // namespace engine::testing
