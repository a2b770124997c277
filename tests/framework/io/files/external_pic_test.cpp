/*
 * Writes small pictures to disk and loads them through GetExternalPic, checking the sprite's size,
 * pivot and pixels, then the exception type for each kind of bad input.
 */
#include <gtest/gtest.h>

#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "tests/framework/io/files/file_test_support.h"

namespace {

using corvane_test::FileUtilsTest;
using CorvaneFramework::FileUtils;

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(FileUtilsTest, ExternalPngAndJpegBecomeWholeSpritesOfTheirOwnSize) {
  engine::Texture source(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The colour depends on the position, so a flipped or shifted picture shows up: pixel (5, 3)
      // has red 200 and green 180.
      source.SetPixel(x, y, {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60), 128, 255});
    }
  }
  Write(P("pics/head.png"), AsString(source.EncodeToPng()));
  Write(P("pics/head.jpg"), AsString(source.EncodeToJpg(95)));

  for (const char* name : {"pics/head.png", "pics/head.jpg"}) {
    // The size asked for is only a start; the picture's own size wins.
    auto sprite = FileUtils::GetExternalPic(P(name), 2, 2);
    ASSERT_TRUE(sprite) << name;
    EXPECT_EQ(sprite->Rect(), (engine::PixelRect{0, 0, 6, 4})) << name;
    EXPECT_EQ(sprite->Pivot(), (engine::Vector2{0.5f, 0.5f})) << name;
    auto texture = sprite->GetTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 6);
    EXPECT_EQ(texture->Height(), 4);
    // The tolerance is for the JPEG, whose compression is lossy.
    EXPECT_NEAR(texture->GetPixel(5, 3).r, 200, 8) << name;
    EXPECT_NEAR(texture->GetPixel(5, 3).g, 180, 8) << name;
  }
  // PNG is lossless, so here the whole pixel buffer must match exactly.
  EXPECT_EQ(FileUtils::GetExternalPic(P("pics/head.png"), 1, 1)->SharedTexture()->Pixels(), source.Pixels());
}

TEST_F(FileUtilsTest, ExternalPicErrorsGoToTheCaller) {
  Write(P("pics/broken.png"), "not a picture");
  EXPECT_THROW(FileUtils::GetExternalPic(P("pics/missing.png"), 4, 4), std::runtime_error);
  EXPECT_THROW(FileUtils::GetExternalPic(P("pics/broken.png"), 4, 4), engine::ImageCodecError);
  // The file is broken too, yet the negative width is what gets reported, so the size has to be
  // checked before decoding.
  EXPECT_THROW(FileUtils::GetExternalPic(P("pics/broken.png"), -4, 4), std::invalid_argument);
}

}  // namespace
