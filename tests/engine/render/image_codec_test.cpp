#include "engine/render/image_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

namespace {

using engine::DecodeImage;
using engine::ImageCodecError;
using engine::ImageFormat;

// A small picture with every channel varying, alpha included.
std::vector<std::uint8_t> Gradient(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
      p[2] = static_cast<std::uint8_t>((x + y) * 7);
      p[3] = static_cast<std::uint8_t>(255 - x * 3);
    }
  }
  return rgba;
}

TEST(RenderImageCodec, PngRoundTripKeepsEveryByte) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 40}}) {
    const auto rgba = Gradient(w, h);
    const auto png = engine::EncodePng(w, h, rgba);
    EXPECT_EQ(engine::DetectImageFormat(png), ImageFormat::Png);
    const auto image = DecodeImage(png);
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_EQ(image.rgba, rgba) << w << "x" << h;
  }
}

TEST(RenderImageCodec, JpegRoundTripIsCloseAndOpaque) {
  const int w = 32, h = 16;
  std::vector<std::uint8_t> rgba(w * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 200;
    rgba[i + 1] = 40;
    rgba[i + 2] = 90;
    rgba[i + 3] = 10;  // dropped: JPEG has no alpha
  }
  const auto jpeg = engine::EncodeJpeg(w, h, rgba, 95);
  EXPECT_EQ(engine::DetectImageFormat(jpeg), ImageFormat::Jpeg);
  const auto image = DecodeImage(jpeg);
  ASSERT_EQ(image.width, w);
  ASSERT_EQ(image.height, h);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    EXPECT_NEAR(image.rgba[i], 200, 4);
    EXPECT_NEAR(image.rgba[i + 1], 40, 4);
    EXPECT_NEAR(image.rgba[i + 2], 90, 4);
    ASSERT_EQ(image.rgba[i + 3], 255);
  }
}

TEST(RenderImageCodec, GrayPngBecomesOpaqueRgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_GRAY;
  const std::uint8_t gray[] = {0, 255};
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, gray, 0, nullptr));
  std::vector<std::uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, gray, 0, nullptr));
  const auto decoded = DecodeImage(png);
  EXPECT_EQ(decoded.rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

// An 8-byte signature and an IHDR chunk declaring the given size, with a correct CRC.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  auto put32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  put32(width);
  put32(height);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
  put32(static_cast<std::uint32_t>(crc32(0, out.data() + 12, 17)));
  return out;
}

TEST(RenderImageCodec, BadInputIsAClearError) {
  const auto good = engine::EncodePng(4, 4, Gradient(4, 4));
  const auto goodJpeg = engine::EncodeJpeg(4, 4, Gradient(4, 4), 80);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"png signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
      {"png cut in its pixel data", std::vector<std::uint8_t>(good.begin(), good.end() - 20)},
      {"png declaring a huge size", PngHeader(100000, 100000)},
      {"jpeg marker only", {0xFF, 0xD8, 0xFF}},
      {"jpeg cut in its header", std::vector<std::uint8_t>(goodJpeg.begin(), goodJpeg.begin() + 30)},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(DecodeImage(c.bytes), ImageCodecError) << c.what;
  }
}

TEST(RenderImageCodec, EncodersRefuseMismatchedBuffers) {
  const auto rgba = Gradient(4, 4);
  EXPECT_THROW(engine::EncodePng(5, 4, rgba), ImageCodecError);
  EXPECT_THROW(engine::EncodePng(0, 0, {}), ImageCodecError);
  EXPECT_THROW(engine::EncodeJpeg(4, 4, rgba, 0), ImageCodecError);
  EXPECT_THROW(engine::EncodeJpeg(3, 4, rgba, 80), ImageCodecError);
}

}  // namespace
