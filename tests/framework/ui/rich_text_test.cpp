// Rich paragraphs on the real boot: pieces per segment and line, the wrap at the width, inline objects,
// underlines, and markup refused as a whole.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/ui/graphics/text.h"
#include "framework/ui/rich_text.h"
#include "tests/framework/ui/widgets_fixture.h"

namespace CorvaneFramework::testing {
namespace {

// Gives each test a RichText on a 400 x 300 box named Para. Pieces turns the laid-out children
// into one comparable string, and Width measures text the way the expected wraps and cursor
// positions need it.
class RichTextTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    Eval("Box('Para', Engine.Vector2(0, 0), Engine.Vector2(400, 300))");
    rich_ = Obj("Para").AddComponent<RichText>();
    // Pieces divides by this same 30 to get line numbers, so the two must change together.
    rich_->lineSpace = 30;
  }
  // Each piece as "text@line" (its top from the anchored position), in creation order.
  std::string Pieces() {
    std::string out;
    engine::Transform& t = Obj("Para").GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
      engine::SceneObject& o = t.GetChild(i)->Owner();
      // A destroyed object can still be listed among the children, so it is passed over.
      if (o.IsDestroyed()) continue;
      auto* text = o.GetComponent<engine::Text>();
      const auto* r = o.GetComponent<engine::LayoutRect>();
      // Inline objects such as an icon box carry no Text and are left out of the string.
      if (!text || !r) continue;
      out += "[" + text->GetText() + "@" + std::to_string(static_cast<int>(-r->AnchoredPosition().y / 30)) + "]";
    }
    return out;
  }
  float Width(const std::string& s) {
    // The probe sits on Para itself, not on a child, so Pieces does not count it. It is made once
    // and reused.
    auto* probe = Obj("Para").GetComponent<engine::Text>();
    if (!probe) probe = Obj("Para").AddComponent<engine::Text>();
    engine::text::TextSettings settings = probe->Settings();
    // Must equal the font size the paragraph lays out with, or the widths compared in the tests
    // drift apart.
    settings.size = 24;
    probe->SetSettings(settings);
    return probe->Measure(s).width;
  }
  RichText* rich_ = nullptr;
};

TEST_F(RichTextTest, SegmentsBecomePiecesWithTheirStyle) {
  // Nobody has set maxWidth: it comes from the width of the box.
  EXPECT_EQ(rich_->maxWidth, 400);
  rich_->AppendText("ab<color=#FF0000>cd</color><u>ef</u>");
  Frames();
  EXPECT_EQ(Pieces(), "[ab@0][cd@0][ef@0]");
  engine::Transform& t = Obj("Para").GetTransform();
  EXPECT_EQ(t.GetChild(1)->Owner().GetComponent<engine::Text>()->GetColor(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(t.GetChild(0)->Owner().GetComponent<engine::Text>()->GetColor(), engine::Color::White());
  // The underlined piece carries an "Underline" child of underscores.
  engine::Transform* underlined = t.GetChild(2);
  ASSERT_EQ(underlined->ChildCount(), 1);
  EXPECT_EQ(underlined->GetChild(0)->Owner().Name(), "Underline");
  EXPECT_EQ(underlined->GetChild(0)->Owner().GetComponent<engine::Text>()->GetText().find_first_not_of('_'),
            std::string::npos);
  EXPECT_GT(rich_->lineWidth, 0);
}

TEST_F(RichTextTest, WrapsAtTheWidthAndCarriesTheCharacterToTheNextLine) {
  // The extra half pixel lets three characters fit despite rounding but leaves no room for a
  // fourth.
  rich_->maxWidth = Width("abc") + 0.5f;
  rich_->AppendText("abcdefg");
  EXPECT_EQ(Pieces(), "[abc@0][def@1][g@2]");
  rich_->AppendLine();
  EXPECT_EQ(rich_->lineIndex, 3);
  EXPECT_EQ(rich_->lineWidth, 0);
  // A character wider than the whole line stays alone on its line.
  rich_->maxWidth = 1;
  rich_->AppendText("WW");
  EXPECT_EQ(Pieces(), "[abc@0][def@1][g@2][W@3][W@4]");
}

TEST_F(RichTextTest, InlineObjectsTakeTheCursorAndWrapWhatFollows) {
  Eval("icon = Box('Icon', Engine.Vector2(0, 0), Engine.Vector2(390, 20))");
  rich_->AppendText("a");
  rich_->AppendGameObj(Obj("Icon"));
  const auto* r = Obj("Icon").GetComponent<engine::LayoutRect>();
  EXPECT_EQ(r->AnchoredPosition().x, Width("a"));
  EXPECT_EQ(rich_->lineIndex, 1);
  EXPECT_EQ(&Obj("Icon").GetTransform().Parent()->Owner(), &Obj("Para"));
  Eval("bare = Engine.SceneObject('Bare')");
  // Bare was given no components, so it has no LayoutRect to place.
  EXPECT_THROW(rich_->AppendGameObj(Obj("Bare")), std::invalid_argument);
}

TEST_F(RichTextTest, RefusedMarkupLaysOutNothing) {
  // A closing tag with nothing open, a colour without a value and a size that is no number. The
  // good "ok" before the bad tag must not appear either.
  for (const char* text : {"ok</b>x</b>", "<color>x</color>", "<size=abc>x</size>"}) {
    EXPECT_THROW(rich_->AppendText(text), std::invalid_argument) << text;
  }
  EXPECT_EQ(Pieces(), "");
  // A closing tag that does not match the open one is milder: it logs one message, the x inside is
  // dropped, and layout goes on with y.
  rich_->AppendText("<b>x</i>y");
  EXPECT_EQ(ConsoleCount("broken label: i"), 1);
  EXPECT_EQ(Pieces(), "[y@0]");
}

// A game's announcement panel: the script finds the paragraph, styles it and feeds it fetched lines.
TEST_F(RichTextTest, ScriptsBuildAParagraphLineByLine) {
  Eval(R"(
    para = Engine.SceneObject.Find('Para'):GetComponent(CorvaneFramework.RichText)
    para.fontSize = 24
    para.color = Engine.Color(0, 1, 0, 1)
    para:AppendText('ab<color=#FF0000>cd</color>')
    para:AppendLine()
    para:AppendText('ef')
    icon = Box('Icon', Engine.Vector2(0, 0), Engine.Vector2(20, 20))
    para:AppendGameObj(icon)
    refused = not pcall(function() para:AppendText('ok</b>x</b>') end)
  )");
  EXPECT_EQ(Pieces(), "[ab@0][cd@0][ef@1]");
  EXPECT_EQ(Get("return tostring(refused)"), "true");
  EXPECT_EQ(Get("return para.lineIndex"), "1");
  EXPECT_EQ(Get("return para.maxWidth"), "400");
  // The icon fits on the line, so the cursor stands after "ef" plus the icon's 20. The tolerance
  // covers the width's trip through decimal text.
  EXPECT_EQ(Get("return math.abs(para.lineWidth - (" + std::to_string(Width("ef")) + " + 20)) < 0.01"), "true");
  engine::Text* first = Obj("Para").GetTransform().GetChild(0)->Owner().GetComponent<engine::Text>();
  EXPECT_EQ(first->GetColor(), (engine::Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace CorvaneFramework::testing
