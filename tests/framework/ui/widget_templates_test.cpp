// The framework's widgets in templates, on the real boot: settings saved by their names reach each clone,
// and a paragraph's content named by reference is the clone's own, not replaced at the clone's creation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/bundles/template_builder.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/ui/frame_animation.h"
#include "framework/ui/link_image_text.h"
#include "framework/ui/press_buttons.h"
#include "framework/ui/rich_text.h"
#include "tests/framework/ui/widgets_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using Json = nlohmann::json;

// Builds a template from JSON, clones it under the UI canvas, steps one frame and reads the
// settings back from the clone's widgets. The three children cover a paragraph with a reference to
// its own child, a link text, and a card with two widgets side by side. Console lines gathered by
// the fixture since SetUp then show whether building or cloning complained.
TEST_F(WidgetsTest, WidgetSettingsFromATemplateReachEachClone) {
  engine::SceneObject* canvas = engine::SceneObject::FindWithTag("UICanvas");
  // The canvas is dereferenced below as the clone's parent, so the test stops here without one.
  ASSERT_NE(canvas, nullptr);
  engine::SceneObject* templ = engine::assets::BuildTemplate(host_.Engine(), Json::parse(R"({
    "name": "Lobby", "components": [{"type": "LayoutRect", "sizeBeyondAnchors": [600, 400]}],
    "children": [
      {"name": "News", "components": [
        {"type": "LayoutRect", "sizeBeyondAnchors": [500, 100]},
        {"type": "RichText", "maxWidth": 300, "lineSpace": 34, "fontSize": 22, "color": [1, 1, 0, 1],
         "content": {"ref": "News/Lines"}}],
       "children": [{"name": "Lines", "components": [{"type": "LayoutRect"}]}]},
      {"name": "Chat", "components": [{"type": "LayoutRect"},
        {"type": "LinkImageText", "fontSize": 26, "imageOffset": [2, -3], "doTextSpeed": 12}]},
      {"name": "Card", "components": [{"type": "LayoutRect"},
        {"type": "LongPressButton", "maxDistance": 0.25, "duration": 0.5},
        {"type": "SpriteAnimation", "FPS": 12, "Loop": true, "FadeOutTime": 0.25}]}]
  })"), {}, "Assets/Res/UI/Lobby.prefab");
  engine::SceneObject* copy = engine::SceneObject::Clone(*templ, &canvas->GetTransform());
  // The frame runs before anything is read, so a widget that overwrote its saved settings during
  // it would fail the checks below.
  Frames();
  const auto part = [&](const char* path) -> engine::SceneObject& { return copy->GetTransform().Find(path)->Owner(); };

  auto* rich = part("News").GetComponent<RichText>();
  ASSERT_NE(rich, nullptr);
  // Compares with the Lines found under the clone; a reference still pointing into the template
  // would be a different LayoutRect.
  EXPECT_EQ(rich->content.Get(), part("News/Lines").GetComponent<engine::LayoutRect>());
  EXPECT_EQ(rich->maxWidth, 300) << "the saved width, not the rectangle's 500";
  EXPECT_EQ(rich->lineSpace, 34);
  EXPECT_EQ(rich->fontSize, 22);
  EXPECT_EQ(rich->color, engine::Color(1, 1, 0, 1));
  auto* chat = part("Chat").GetComponent<LinkImageText>();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->FontSize(), 26);
  EXPECT_EQ(chat->imageOffset, engine::Vector2(2, -3));
  EXPECT_EQ(chat->doTextSpeed, 12);
  auto* press = part("Card").GetComponent<LongPressButton>();
  ASSERT_NE(press, nullptr);
  // 0.25 and 0.5 are exact in binary floating point, so plain equality is enough here and for
  // FadeOutTime.
  EXPECT_EQ(press->maxDistance, 0.25f);
  EXPECT_EQ(press->duration, 0.5f);
  auto* anim = part("Card").GetComponent<SpriteAnimation>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->FPS, 12);
  EXPECT_TRUE(anim->Loop);
  EXPECT_EQ(anim->FadeOutTime, 0.25f);
  // The path searched for is the one given to BuildTemplate above.
  EXPECT_EQ(ConsoleCount("Lobby.prefab"), 0) << "no setting was unknown or bad";
  EXPECT_EQ(ConsoleCount("left out"), 0) << "every widget is copied";
}

}  // namespace
}  // namespace CorvaneFramework::testing
