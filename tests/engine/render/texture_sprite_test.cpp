/*
 * Checks textures as plain blocks of RGBA bytes and sprites as rectangles over them, including who
 * keeps whom alive. A sprite shares ownership of its texture, while a handle only watches an
 * object and turns null once that object is destroyed or dropped. Explicit destruction therefore
 * wins over shared ownership: the object remains in memory, but its handles no longer reach it.
 */
#include <gtest/gtest.h>

#include "engine/core/handle.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace {

using engine::Handle;
using engine::Rgba8;
using engine::Sprite;
using engine::Texture;

TEST(RenderTexture, StartsTransparentAndAddressesPixelsFromTheTopRow) {
  auto texture = Texture::Create(3, 2);
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  // Three by two pixels at four bytes each make 24 bytes.
  EXPECT_EQ(texture->Pixels(), std::vector<std::uint8_t>(24, 0));
  texture->SetPixel(2, 1, {1, 2, 3, 4});
  EXPECT_EQ(texture->GetPixel(2, 1), (Rgba8{1, 2, 3, 4}));
  // Rows follow each other without padding, so pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20
  // with its red value.
  EXPECT_EQ(texture->Pixels()[(1 * 3 + 2) * 4], 1);
  EXPECT_THROW(texture->GetPixel(3, 0), std::out_of_range);
  EXPECT_THROW(texture->SetPixel(0, -1, {}), std::out_of_range);
  EXPECT_THROW(Texture(-1, 2), std::invalid_argument);
  EXPECT_THROW(Texture(engine::kMaxImageSide + 1, 1), std::invalid_argument);
  // An empty texture is allowed; only negative or oversized sides are refused.
  EXPECT_NO_THROW(Texture(0, 0));
}

TEST(RenderTexture, LoadImageTakesTheImageSizeAndKeepsContentsOnFailure) {
  auto source = Texture::Create(5, 3);
  source->SetPixel(4, 2, {10, 20, 30, 40});
  source->SetPixel(0, 0, {255, 0, 0, 255});
  const auto png = source->EncodeToPng();

  auto texture = Texture::Create(2, 2);
  texture->LoadImage(png);
  EXPECT_EQ(texture->Width(), 5);
  EXPECT_EQ(texture->Height(), 3);
  // PNG loses nothing, so even the partly transparent pixel must come back byte for byte.
  EXPECT_EQ(texture->Pixels(), source->Pixels());
  // The file's top row is row 0.
  EXPECT_EQ(engine::DecodeImage(png).rgba[0], 255);

  const std::vector<std::uint8_t> junk = {1, 2, 3};
  EXPECT_THROW(texture->LoadImage(junk), engine::ImageCodecError);
  // The failed load must leave the earlier image whole, so nothing may be overwritten before
  // decoding has succeeded.
  EXPECT_EQ(texture->Width(), 5);
  EXPECT_EQ(texture->Pixels(), source->Pixels());

  auto decoded = Texture::Decode(png, "icon");
  EXPECT_EQ(decoded->Name(), "icon");
  EXPECT_EQ(decoded->Pixels(), source->Pixels());
  EXPECT_THROW(Texture::Decode(junk), engine::ImageCodecError);

  const auto jpeg = source->EncodeToJpg(90);
  texture->LoadImage(jpeg);
  // JPEG changes pixel values and has no alpha, so only the size is compared.
  EXPECT_EQ(texture->Width(), 5);
  EXPECT_EQ(texture->Height(), 3);
}

TEST(RenderSprite, CoversARectangleOfALiveTexture) {
  auto texture = Texture::Create(8, 4);
  auto whole = Sprite::Whole(texture);
  EXPECT_EQ(whole->Rect(), (engine::PixelRect{0, 0, 8, 4}));
  EXPECT_EQ(whole->Pivot(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(whole->PivotPixels(), (engine::Vector2{4, 2}));
  EXPECT_EQ(whole->GetTexture().Get(), texture.get());

  auto part = Sprite::Create(texture, {2, 1, 4, 3}, {0, 1});
  EXPECT_EQ(part->Rect(), (engine::PixelRect{2, 1, 4, 3}));

  // Each rectangle breaks one rule; the second starts at row 1 and is 4 high, ending at 5 in a
  // texture of height 4. Comparisons with NaN are false, so a check that only looks for values out
  // of range would let the last one through.
  struct Bad {
    const char* what;
    engine::PixelRect rect;
  } bad[] = {
      {"wider than the texture", {0, 0, 9, 4}},
      {"leaves at the bottom", {0, 1, 8, 4}},
      {"negative origin", {-1, 0, 2, 2}},
      {"negative size", {1, 1, -1, 1}},
      {"not a number", {0, 0, std::numeric_limits<float>::quiet_NaN(), 1}},
  };
  for (const Bad& b : bad)
    EXPECT_THROW(Sprite::Create(texture, b.rect, {0.5f, 0.5f}), std::invalid_argument) << b.what;
  EXPECT_THROW(Sprite::Create(nullptr, {}, {}), std::invalid_argument);
}

TEST(RenderSprite, KeepsItsTextureAliveButSeesItDestroyed) {
  std::shared_ptr<Sprite> sprite;
  Handle<Texture> handle;
  {
    auto texture = Texture::Create(4, 4);
    handle = Handle<Texture>(texture.get());
    sprite = Sprite::Whole(texture);
  }
  // The local owner is gone, so only the sprite's share keeps the texture alive now.
  ASSERT_TRUE(handle);
  EXPECT_EQ(sprite->GetTexture()->Width(), 4);

  engine::Object::DestroyImmediate(sprite->SharedTexture().get());
  EXPECT_FALSE(handle);
  EXPECT_FALSE(sprite->GetTexture());
  // The pixel memory went with it, though the sprite still holds the object.
  EXPECT_TRUE(sprite->SharedTexture()->Pixels().empty());
  // Going through a null handle throws instead of touching the destroyed object.
  EXPECT_THROW(sprite->GetTexture()->Width(), engine::DeadObjectError);
}

TEST(RenderSprite, AHandleOfADroppedSpriteTurnsNull) {
  Handle<Sprite> handle;
  {
    // The handle takes no ownership, so the sprite ends with this block.
    auto sprite = Sprite::Whole(Texture::Create(1, 1));
    handle = Handle<Sprite>(sprite.get());
    EXPECT_TRUE(handle);
  }
  EXPECT_FALSE(handle);
}

}  // namespace
