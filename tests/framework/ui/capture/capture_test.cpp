// Screenshots taken the way game scripts take them, checked by decoding the files they leave.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "framework/ui/capture/capture_image.h"
#include "tests/framework/ui/capture/capture_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using engine::MessageType;

// Tests drive the component through Lua and then read back the files it leaves. The constructor
// draws the red box on white, puts a CaptureImage on its own object and publishes component,
// object and box as the globals cap, holder and redRect. Its closing Frame() runs after the setup,
// so tests start with a completed frame behind them.
class CaptureImageTest : public CaptureTest {
 protected:
  CaptureImageTest() {
    WhiteWithRed();
    holder = engine::SceneObject::Create("Capture");
    capture = holder->AddComponent<CaptureImage>();
    state_.SetGlobal("cap", engine::Handle<CaptureImage>(capture));
    state_.SetGlobal("holder", engine::Handle<engine::SceneObject>(holder));
    state_.SetGlobal("redRect", engine::Handle<engine::LayoutRect>(red->OwnRect()));
    // Record builds a closure per tag, so an entry such as "a:<path>" tells which function was
    // called and with what. calls is a global of the shared Lua state and keeps growing between
    // Run calls until a test resets it.
    Run("calls = {}; function Record(tag) return function(p) calls[#calls + 1] = tag .. ':' .. tostring(p) "
        "end end");
    Frame();
  }
  std::string Calls() { return Run("return table.concat(calls, '|')"); }
  std::shared_ptr<engine::Texture> Decoded(const std::string& name) {
    return engine::Texture::Decode(Bytes(name));
  }

  engine::SceneObject* holder = nullptr;
  CaptureImage* capture = nullptr;
};

TEST_F(CaptureImageTest, WholeScreenCallsAtOnceAndWritesThePngAtTheEndOfTheFrame) {
  // Reading calls[1] in the same chunk shows that the function has run before CaptureScreen
  // returns. The path is therefore handed out before there is a file behind it, which the next
  // check confirms.
  ASSERT_EQ(Run("cap:CaptureScreen(Record('a')); return calls[1]"), "a:" + PathOf("saveImg.png"));
  EXPECT_FALSE(Exists("saveImg.png"));
  EXPECT_EQ(ConsoleCount(MessageType::kLog, "图片地址.." + PathOf("saveImg.png")), 1);
  Frame();
  const auto bytes = Bytes("saveImg.png");
  ASSERT_EQ(engine::DetectImageFormat(bytes), engine::ImageFormat::Png);
  auto shot = engine::Texture::Decode(bytes);
  ASSERT_EQ(shot->Width(), 720);
  ASSERT_EQ(shot->Height(), 1280);
  // Rows of the file count from the top.
  EXPECT_TRUE(IsRed(shot->GetPixel(200, 1279 - 300)));
  // Column 100 is left of the box, which starts at 150, while 200 above is inside it. Both samples
  // use row 979, which is height 300 counted from the bottom.
  EXPECT_TRUE(IsWhite(shot->GetPixel(100, 1279 - 300)));
  // Still one entry after the frame: writing the file at the end does not call the function a
  // second time.
  EXPECT_EQ(Calls(), "a:" + PathOf("saveImg.png"));
}

TEST_F(CaptureImageTest, ScreenRectangleIsAJpegOfItsSizeAfterTheFrame) {
  // The red box spans x 150..250, y 270..330: the capture's left half is red, its right half white.
  Run("cap:CaptureScreenWithRect({x = 200, y = 280, width = 100, height = 50}, Record('r'))");
  // Unlike CaptureScreen, this call reports nothing until the frame is over.
  EXPECT_EQ(Calls(), "");
  Frame();
  EXPECT_EQ(Calls(), "r:" + PathOf("saveImg.png"));
  const auto bytes = Bytes("saveImg.png");
  // The size check has to be an ASSERT, because the next lines index the first three bytes.
  ASSERT_GE(bytes.size(), 3u);
  // FF D8 FF opens a JPEG stream. The file name still ends in .png, so a reader must go by the
  // content.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_EQ(bytes[2], 0xFF);
  auto shot = engine::Texture::Decode(bytes);
  ASSERT_EQ(shot->Width(), 100);
  ASSERT_EQ(shot->Height(), 50);
  // Column 20 of the capture is screen x 220, inside the box, and column 80 is x 280, outside it.
  // Both keep 30 pixels away from the colour edge at column 50, where lossy compression may blend
  // the two.
  EXPECT_TRUE(IsRed(shot->GetPixel(20, 25)));
  EXPECT_TRUE(IsWhite(shot->GetPixel(80, 25)));
}

TEST_F(CaptureImageTest, TwoCapturesInOneFrameBothGoToTheSecondFunction) {
  // The component keeps one function for pending captures, so the second call replaces the one
  // given first. Both captures still finish in the same frame and report the same path, which
  // gives two equal entries.
  Run(R"(
    cap:CaptureScreenWithRect({x = 0, y = 0, width = 10, height = 10}, Record('first'))
    cap:CaptureScreenWithRect({x = 0, y = 0, width = 20, height = 20}, Record('second')))");
  Frame();
  const std::string p = PathOf("saveImg.png");
  EXPECT_EQ(Calls(), "second:" + p + "|second:" + p);
}

TEST_F(CaptureImageTest, RectanglesAreClampedToTheScreenAndBadOnesNeverCallBack) {
  // Clipping cuts off what lies outside 720 x 1280. With x = -50 and width 100 the columns 0..50
  // remain, so the file is 50 wide; from x = 700 and y = 1270 there are 20 columns and 10 rows
  // left. The {0, 0, 5000, 5000} case also covers a rectangle given by position instead of by
  // field names.
  struct Case {
    const char* rect;
    int width, height;  // of the file; 0: no file, no call
    const char* error;  // on the console when refused
  } cases[] = {
      {"{x = -50, y = 0, width = 100, height = 40}", 50, 40, nullptr},
      {"{x = 700, y = 1270, width = 100, height = 40}", 20, 10, nullptr},
      {"{0, 0, 5000, 5000}", 720, 1280, nullptr},
      {"{x = 100, y = 100, width = -20, height = 40}", 0, 0, "wrong way round"},
      {"{x = 100, y = 100, width = 0, height = 40}", 0, 0, "CaptureImage"},
      {"{x = 900, y = 100, width = 10, height = 10}", 0, 0, "CaptureImage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    // A file with known text takes the place of the previous case's picture, so that a refused
    // capture can be told from one that wrote something.
    std::filesystem::remove(dir_ / "saveImg.png");
    { std::ofstream(dir_ / "saveImg.png") << "old"; }
    Run("calls = {}");
    // Console messages pile up over the cases, so the count before the call is the baseline.
    // Errors and exceptions are added together because a refusal may be reported as either.
    const std::size_t errorsBefore =
        Texts(MessageType::kError).size() + Texts(MessageType::kException).size();
    // Returning 'ok' proves that a bad rectangle does not raise an error in the calling script;
    // the refusal shows up on the console.
    EXPECT_EQ(Run(std::string("cap:CaptureScreenWithRect(") + c.rect + ", Record('x')) return 'ok'"), "ok");
    Frame();
    if (c.width == 0) {
      EXPECT_EQ(Calls(), "");
      const auto bytes = Bytes("saveImg.png");
      // The old text is intact, so a refusal leaves an existing file alone instead of truncating
      // it.
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
      EXPECT_GT(Texts(MessageType::kError).size() + Texts(MessageType::kException).size(), errorsBefore);
      continue;
    }
    EXPECT_EQ(Calls(), "x:" + PathOf("saveImg.png"));
    auto shot = Decoded("saveImg.png");
    EXPECT_EQ(shot->Width(), c.width);
    EXPECT_EQ(shot->Height(), c.height);
  }
}

TEST_F(CaptureImageTest, ElementAreaAndHeadPortraitFollowTheElement) {
  // Twice the layout size on screen: the portrait still has the layout size, and shows the element.
  red->OwnRect()->GetTransform().SetLocalScale({2, 2, 1});
  Run("cap:CaptureScreenWithView(nil, redRect, nil, Record('view'))");
  Frame();
  auto view = Decoded("saveImg.png");
  // The box is 100 x 60 in layout units, and the scale of 2 makes it 200 x 120 on screen. This
  // capture follows the screen size.
  EXPECT_EQ(view->Width(), 200);
  EXPECT_EQ(view->Height(), 120);
  EXPECT_TRUE(IsRed(view->GetPixel(100, 60)));
  Run("cap:CapturePlayerHead(nil, redRect, nil, Record('head'))");
  EXPECT_FALSE(Exists("playerHead.png"));
  Frame();
  // The entries keep the order of the frames they finished in, and the portrait goes to its own
  // file, so it does not overwrite the view.
  EXPECT_EQ(Calls(), "view:" + PathOf("saveImg.png") + "|head:" + PathOf("playerHead.png"));
  const auto bytes = Bytes("playerHead.png");
  ASSERT_EQ(engine::DetectImageFormat(bytes), engine::ImageFormat::Png);
  auto head = engine::Texture::Decode(bytes);
  ASSERT_EQ(head->Width(), 100);
  ASSERT_EQ(head->Height(), 60);
  // Two opposite corners and the centre are all red, so the element fills the portrait up to its
  // edges.
  for (auto [x, y] : {std::pair{0, 0}, {50, 30}, {99, 59}})
    EXPECT_TRUE(IsRed(head->GetPixel(x, y))) << x << "," << y;
}

TEST_F(CaptureImageTest, AnElementLargerThanTheScreenIsCapturedAtScreenSize) {
  // A 3000 x 3000 element placed at the middle of the screen reaches past all four sides, so
  // clipping has to act on both axes at once.
  red->OwnRect()->SetSize({3000, 3000});
  red->OwnRect()->GetTransform().SetPosition({360, 640, 0});
  Run("cap:CaptureScreenWithView(nil, redRect, nil, Record('v'))");
  Frame();
  auto shot = Decoded("saveImg.png");
  EXPECT_EQ(shot->Width(), 720);
  EXPECT_EQ(shot->Height(), 1280);
}

TEST_F(CaptureImageTest, CameraCapturesRenderAtOnceOrHandBackASprite) {
  auto* camObject = engine::SceneObject::Create("Cam");
  auto* camera = camObject->AddComponent<engine::Camera>();
  state_.SetGlobal("cam", engine::Handle<engine::Camera>(camera));
  // No frame runs between this call and the decoding below: the camera is rendered and the file
  // written within the call.
  EXPECT_EQ(Run("cap:CaptureScreenWithCamera(cam, {0, 0, 64, 32}, Record('cam')); return calls[1]"),
            "cam:" + PathOf("saveImg.png"));
  auto shot = Decoded("saveImg.png");
  EXPECT_EQ(shot->Width(), 64);
  EXPECT_EQ(shot->Height(), 32);
  // The sprite variant does wait. The global is still nil when the call returns, and the function
  // fills it during the next frame.
  ASSERT_EQ(Run(R"(
    cap:CaptureScreenWithRect3(cam, function(s) sprite = s end)
    return tostring(sprite))"),
            "nil");
  Frame();
  // The sprite covers the whole screen, and its pivot of 0, 0 is the bottom-left corner, not the
  // centre.
  EXPECT_EQ(
      Run("return string.format('%d %d %g %g', sprite.width, sprite.height, sprite.pivot.x, sprite.pivot.y)"),
      "720 1280 0 0");
  EXPECT_EQ(Run("return tostring(sprite.texture.width)"), "720");
}

TEST_F(CaptureImageTest, DestroyingTheComponentEndsCapturesWithoutACall) {
  Run("cap:CaptureScreenWithRect({0, 0, 10, 10}, Record('late'))");
  engine::Object::Destroy(holder);
  // The pending capture would have finished in the first of these frames; the second leaves room
  // for one that comes late.
  Frame(2);
  EXPECT_EQ(Calls(), "");
  EXPECT_FALSE(Exists("saveImg.png"));
  Run("calls = {}");
  // The holder is gone, so the second half needs a new object. redRect belongs to the red box and
  // is still usable.
  auto* again = engine::SceneObject::Create("Again")->AddComponent<CaptureImage>();
  state_.SetGlobal("cap2", engine::Handle<CaptureImage>(again));
  // Here the object stays alive and the script calls OnDestroy itself, which shows that this
  // method alone ends a pending capture.
  Run("cap2:CapturePlayerHead(nil, redRect, nil, Record('h')); cap2:OnDestroy()");
  Frame();
  EXPECT_EQ(Calls(), "");
}

TEST_F(CaptureImageTest, ScriptsAttachThroughTheHelperAndGetTheFirstComponentAgain) {
  // rawequal skips metamethods, so both calls must give the very same Lua value and not just
  // handles that compare equal. The check with holder covers a component that was added from C++.
  EXPECT_EQ(Run(R"(
    local o = Engine.SceneObject('Shots')
    local a = CorvaneFramework.LuaHelper.AddCaptureImage(o)
    local b = CorvaneFramework.LuaHelper.AddCaptureImage(o)
    assert(a ~= nil and rawequal(a, b) and o:GetComponent(CorvaneFramework.CaptureImage) == a)
    assert(rawequal(CorvaneFramework.LuaHelper.AddCaptureImage(holder), cap))
    a:CaptureScreen(Record('helper'))
    return calls[1])"),
            "helper:" + PathOf("saveImg.png"));
}

TEST_F(CaptureImageTest, AttachingTwiceGivesTheFirstComponent) {
  EXPECT_EQ(CaptureImage::AttachTo(nullptr), nullptr);
  EXPECT_EQ(CaptureImage::AttachTo(holder), capture);
  engine::SceneObject* bare = engine::SceneObject::Create("Bare");
  CaptureImage* added = CaptureImage::AttachTo(bare);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(CaptureImage::AttachTo(bare), added);
  int captures = 0;
  // Walking the whole component list would reveal a second CaptureImage, which a lookup returning
  // a single component could hide.
  for (std::size_t i = 0; i < bare->ComponentCount(); ++i)
    captures += dynamic_cast<CaptureImage*>(bare->ComponentAt(i)) != nullptr;
  EXPECT_EQ(captures, 1);
}

// A share link as a game shows it: the colours from the script, made into a texture for an image element.
TEST_F(CaptureTest, AQrCodeFromAScriptShowsOnAnImage) {
  // Encode256 gives one colour per pixel, 65536 in all. A side of 100 would need 10000, so
  // ToTexture raises an error on it and pcall returns false.
  ASSERT_EQ(Run(R"(
    local qr = CorvaneFramework.QrCodeGenerate
    local colours = qr.Encode256('corvane://duel/7')
    if #colours ~= 256 * 256 then return 'colours ' .. #colours end
    local texture = qr.ToTexture(colours, 256)
    local again = qr.Encode256('something else entirely')
    if again[1] ~= colours[1] or #again ~= #colours then return 'not kept' end
    local bad = pcall(qr.ToTexture, colours, 100)
    return texture.width .. 'x' .. texture.height .. ' ' .. tostring(bad))"),
            "256x256 false");
  // A size of 10 by 20 is refused with an error as well; tostring keeps just the first result of
  // pcall.
  ASSERT_EQ(Run("return tostring(pcall(CorvaneFramework.QrCodeGenerate.Encode, 'x', 10, 20))"), "false");
}

}  // namespace
}  // namespace CorvaneFramework::testing
