// The widgets on the engine's own graphics and controls rather than stand-ins: frames shown on a real
// image, a field limit on a real text field, a tap-through overlay clicking a real button, a web picture
// on a real image and texture image, and copies of objects whose graphics a widget already found.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/render/image_codec.h"
#include "engine/ui/controls/controls.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/network/web/web_image.h"
#include "framework/ui/empty_graphics.h"
#include "framework/ui/frame_animation.h"
#include "framework/ui/input_text_limit.h"
#include "framework/ui/ui_elements.h"
#include "tests/framework/ui/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/http_server/file_server.h"

namespace CorvaneFramework::testing {
namespace {

TEST_F(WidgetsTest, SpriteFramesAndTheirFadeDrawOnARealImage) {
  Eval("Box('Card')");
  engine::SceneObject& card = Obj("Card");
  auto* image = card.AddComponent<engine::Image>();
  auto texture = engine::Texture::Create(8, 4);
  auto* anim = card.AddComponent<SpriteAnimation>();
  // The sprites are 2, 3 and 4 units wide, so the element's width tells which frame is shown.
  for (int i = 0; i < 3; ++i) anim->SpriteFrames.push_back(engine::Sprite::Create(texture, {0, 0, 2.0f + i, 4}, {0.5f, 0.5f}));
  Eval("anim = Engine.SceneObject.Find('Card'):GetComponent(F.SpriteAnimation); anim.FPS = 4; anim:Play()");
  std::string widths;
  for (int i = 0; i < 5; ++i) {
    // At 4 frames per second a frame lasts 0.25 s, and a step needs more than that. One update of
    // 0.25 s is not enough, so the picture changes on the second and fourth updates.
    host_.Engine().GetLoop().Step(0.25f);
    widths += std::to_string(static_cast<int>(card.GetComponent<engine::LayoutRect>()->Size().x)) + " ";
  }
  EXPECT_EQ(widths, "200 3 3 4 4 ");  // the first frame is the one already shown
  // The width alone would not prove the picture, so the image must hold the very sprite from the
  // list.
  EXPECT_EQ(image->GetSprite(), anim->SpriteFrames[2]);
  // A null frame clears the real image too.
  anim->SpriteFrames[0] = nullptr;
  // SetCurFrame draws at once: the image is read on the next line without a frame in between.
  Eval("anim:SetCurFrame(0, 0)");
  EXPECT_FALSE(image->GetSprite());
  // The fade-in starts from a transparent image.
  Eval("anim.FadeInTime = 1; anim:Play()");
  EXPECT_EQ(image->Alpha(), 0.f);
  // Twenty frames outlast the fade of one second, so the image has to be fully opaque by then.
  Frames(20);
  EXPECT_EQ(image->Alpha(), 1.f);
}

TEST_F(WidgetsTest, TheTextureAnimationSwapsTheTextureOfAGraphicsMaterial) {
  Eval("Box('Tex')");
  engine::SceneObject& obj = Obj("Tex");
  auto* image = obj.AddComponent<engine::Image>();
  auto material = engine::Material::Create("Sprites/Default");
  // The texture goes into the material set here, and the test keeps its own pointer to it to see
  // the change.
  image->SetMaterial(material);
  auto* anim = obj.AddComponent<TextureAnimation>();
  auto a = engine::Texture::Create(2, 2), b = engine::Texture::Create(2, 2);
  anim->TextureFrames = {a, b};
  anim->FPS = 8;
  // AutoPlay is set after the component was added and still works, so it is read no earlier than
  // the next update. At 8 frames per second one update of 0.25 s exceeds the 0.125 s of a frame,
  // which moves on from a to b.
  anim->AutoPlay = true;
  host_.Engine().GetLoop().Step(0.25f);
  EXPECT_EQ(material->GetTexture(engine::Material::kMainTexture), b.get());
}

TEST_F(WidgetsTest, AFieldLimitActsOnARealTextField) {
  Eval("Engine.SceneObject('Name')");
  auto* field = Obj("Name").AddComponent<engine::TextField>();
  // The field gets its own limit first; the frame after adding InputTextLimit lets the component
  // start before anything is typed.
  field->SetCharacterLimit(12);
  Obj("Name").AddComponent<InputTextLimit>();
  Frames();
  // The space is dropped while typing, not replaced.
  field->Type("a b");
  EXPECT_EQ(field->GetText(), "ab");
  field->SetText("");
  field->Type("abcdefghijk");
  // A Chinese character weighs 2 in the component's count, so 11 letters plus this one make the 13
  // in the message. The field itself counts it as one character, which makes 12 and just fits, so
  // the text is kept.
  field->Type("中");
  EXPECT_EQ(ConsoleCount("当前超出最大字符 13"), 1);
  EXPECT_EQ(field->CharacterLimit(), 12);
  // The field now holds 12 characters, so its own limit refuses the next one.
  field->Type("x");
  EXPECT_EQ(field->GetText(), "abcdefghijk中");
}

TEST_F(WidgetsTest, ATapThroughOverlayClicksARealButtonAndToggle) {
  // Under, Named and the larger Mask share one place, so a tap at the mask's position has all
  // three below it.
  Eval(R"(
    Box('Under', Engine.Vector2(0, 0), Engine.Vector2(100, 100))
    Box('Named', Engine.Vector2(0, 0), Engine.Vector2(100, 100))
    local m, at = Box('Mask', Engine.Vector2(0, 0), Engine.Vector2(400, 400))
    mask = m:AddComponent(F.UIPermeate)
    mask:SetClickCallBack(function(p) calls[#calls + 1] = 'tap' end)
    tapAt = at
  )");
  auto* button = Obj("Under").AddComponent<engine::Button>();
  auto* toggle = Obj("Named").AddComponent<engine::Toggle>();
  int clicks = 0;
  button->clicked.AddListener([&] { ++clicks; });
  // Taken before the tap. An odd number of flips is needed for the later check, so a tap that also
  // switched the toggle would bring back the old state and fail it.
  const bool before = toggle->IsOn();
  Eval("Engine.Input.PointerDown(tapAt); Engine.Input.PointerUp(tapAt)");
  // The press and release are queued as input; the frame delivers them to the interface.
  Frames();
  EXPECT_EQ(Get("return joined()"), "tap");
  EXPECT_EQ(Get("return tostring(mask:PressEventByName('Named'))"), "true");
  EXPECT_NE(toggle->IsOn(), before);
  Eval("mask:SubmitButtonEvent(Engine.SceneObject.Find('Under'))");
  // The count covers the tap as well as the submit, so a value of 1 also rules out a second click
  // from the tap.
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, EngineEmptyGraphicsAreTheInvisibleHitTargets) {
  Eval("Box('Blocker')");
  auto* empty = Obj("Blocker").AddComponent<EmptyButton>();
  // The cast ties EmptyButton to the engine's own empty graphic. Having no vertices, it draws
  // nothing, yet it is still a graphic that can sit in the way of a tap.
  EXPECT_NE(dynamic_cast<engine::EmptyGraphic*>(empty), nullptr);
  EXPECT_EQ(empty->GetMesh().VertexCount(), 0);
  auto* raycast = Obj("Blocker").AddComponent<Empty4Raycast>();
  EXPECT_EQ(raycast->GetMesh().VertexCount(), 0);
}

TEST_F(WidgetsTest, ACopyOfAnObjectDrivesItsOwnImage) {
  Eval("Box('Orig')");
  engine::SceneObject& orig = Obj("Orig");
  auto* image = orig.AddComponent<engine::Image>();
  // The adapter is found before cloning on purpose: the copy must not go on using one that still
  // points at the original's image.
  SpriteImageElement* element = FindSpriteImage(orig);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(FindSpriteImage(orig), element);  // one adapter, found again
  engine::SceneObject* copy = engine::SceneObject::Clone(orig, orig.GetTransform().Parent());
  ASSERT_NE(copy, nullptr);
  auto sprite = engine::Sprite::Whole(engine::Texture::Create(2, 2));
  FindSpriteImage(*copy)->SetSprite(sprite);
  EXPECT_EQ(copy->GetComponent<engine::Image>()->GetSprite(), sprite);
  // The original's image stays empty, so the sprite went through the copy's own adapter.
  EXPECT_FALSE(image->GetSprite());
  // Once the image is gone there is nothing to find.
  engine::Object::DestroyImmediate(image);
  // DestroyImmediate removes the image without waiting for a frame, and the lookup must notice
  // that instead of returning the adapter it had found earlier.
  EXPECT_EQ(FindSpriteImage(orig), nullptr);
}

// Serves a small PNG from a temporary folder over a local HTTP server, so WebImage runs its real
// download and cache path. SetUp writes the picture, starts the server and creates the objects
// Web, Pic and Raw that the tests fill.
class RealWebImageTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    // Four bytes per pixel for 3 x 2 pixels. The unequal sides let a test notice width and height
    // being swapped.
    std::vector<std::uint8_t> rgba(3 * 2 * 4, 200);
    const auto png = engine::EncodePng(3, 2, rgba);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the server starts. Binary mode keeps the bytes as encoded.
    std::ofstream(root_.path() / "face.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    server_ = std::make_unique<corvane::http_server::FileServer>(
        corvane::http_server::FileServerOptions{root_.path(), "", "", {}});
    ASSERT_GT(server_->Start(), 0);
    Eval("web = Engine.SceneObject('Web'):AddComponent(F.WebImage); Box('Pic'); Box('Raw')");
  }
  void TearDown() override {
    // A cached picture could answer a later test without any download. Url() asks the server
    // object for its base, so this must run while server_ still exists; removing a file that is
    // not there is no error.
    std::filesystem::remove(WebImage::CacheFile(Url()));
    WidgetsTest::TearDown();
  }
  std::string Url() const { return server_->Base() + "/face.png"; }
  // Runs frames until the condition holds, for at most 400 rounds with a pause of 5 ms that gives
  // the transfer time to progress. Running out of rounds is no failure by itself, so callers
  // assert the result afterwards.
  template <class Done>
  void Until(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      Frames();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Declared before the server and therefore destroyed after it, so the folder outlives the server
  // that reads from it.
  corvane_test::TempDir root_;
  std::unique_ptr<corvane::http_server::FileServer> server_;
};

TEST_F(RealWebImageTest, APictureFromTheServerThenFromTheCacheOnARealImage) {
  auto* image = Obj("Pic").AddComponent<engine::Image>();
  // With true as the last argument the element takes the picture's size, which the width of 3
  // confirms.
  Eval("web:SetWebTextureByUrl('" + Url() + "', Engine.SceneObject.Find('Pic'), true)");
  Until([&] { return image->GetSprite() != nullptr; });
  ASSERT_TRUE(image->GetSprite());
  EXPECT_EQ(image->MainTexture()->Width(), 3);
  EXPECT_EQ(Obj("Pic").GetComponent<engine::LayoutRect>()->Size().x, 3);
  EXPECT_GT(image->GetMesh().VertexCount(), 0);
  // With the server stopped, just the cache can supply the picture. The sprite is cleared too, or
  // the wait below would end at once on the old one.
  server_->Stop();
  image->SetSprite(nullptr);
  Eval("web:SetWebTextureByUrl('" + Url() + "', Engine.SceneObject.Find('Pic'), false)");
  Until([&] { return image->GetSprite() != nullptr; });
  EXPECT_TRUE(image->GetSprite());
}

TEST_F(RealWebImageTest, ARealTextureImageTakesTheWholePicture) {
  auto* raw = Obj("Raw").AddComponent<engine::TextureImage>();
  Eval("web:SetWebTextureByUrl('" + Url() + "', Engine.SceneObject.Find('Raw'), true)");
  Until([&] { return raw->GetTexture() != nullptr; });
  ASSERT_TRUE(raw->GetTexture());
  // Checking both sides shows that the element got the picture's full 3 x 2.
  const engine::Vector2 size = Obj("Raw").GetComponent<engine::LayoutRect>()->Size();
  EXPECT_EQ(size.x, 3);
  EXPECT_EQ(size.y, 2);
}

}  // namespace
}  // namespace CorvaneFramework::testing
