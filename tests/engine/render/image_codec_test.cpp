/*
 * Runs PNG and JPEG files through the engine's codec in memory and compares plain RGBA bytes. The
 * files come from the engine's own encoders, from libpng, or from small helpers that build chunks
 * with valid checksums. DecodeImage must return four bytes a pixel or throw ImageCodecError, and
 * extra chunks must not change the picture. To craft a PNG, a test wraps data with Chunk and
 * splices it into an encoded file with AfterHeader.
 */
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
      // The max keeps a picture one pixel wide from dividing by zero. At width 7 red runs from 0
      // at x = 0 to 255 at x = 6.
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
      // Wraps past 255 in larger pictures: x + y = 37 gives 259, stored as 3.
      p[2] = static_cast<std::uint8_t>((x + y) * 7);
      // Stays above zero at the widest size used: 255 - 63 * 3 = 66.
      p[3] = static_cast<std::uint8_t>(255 - x * 3);
    }
  }
  return rgba;
}

TEST(RenderImageCodec, PngRoundTripKeepsEveryByte) {
  // A single pixel, an odd size and a larger picture.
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
  // JPEG is lossy, so the test uses one flat colour and high quality, and still allows each
  // channel to be off by 4.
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
  // libpng's simplified API expects a zeroed struct with its version filled in before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_GRAY;
  const std::uint8_t gray[] = {0, 255};
  png_alloc_size_t size = 0;
  // With no buffer, this call only reports the size needed; the second call does the writing.
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, gray, 0, nullptr));
  std::vector<std::uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, gray, 0, nullptr));
  const auto decoded = DecodeImage(png);
  // Each grey value is repeated in red, green and blue, and the missing alpha becomes 255.
  EXPECT_EQ(decoded.rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

// An 8-byte signature and an IHDR chunk declaring the given size, with a correct CRC.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  auto put32 = [&](std::uint32_t v) {
    // Highest byte first, the order PNG uses for its numbers.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  put32(width);
  put32(height);
  // These five bytes and the two sizes make up the 13 bytes declared as the chunk's length: 4 + 4
  // + 5.
  for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
  // A PNG checksum covers a chunk's type and data but not its length. It starts after 8 signature
  // and 4 length bytes, at 12, and spans 4 + 13 = 17.
  put32(static_cast<std::uint32_t>(crc32(0, out.data() + 12, 17)));
  return out;
}

// Each case must throw the codec's own error type. The huge picture would need 40 GB as RGBA, and
// its header checksum is correct, so a bad checksum can't be what stops it.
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

// A chunk with a correct checksum, to splice into an encoded file right after its header chunk.
std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  auto put32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  // The length counts the data alone, without the type or the checksum.
  put32(static_cast<std::uint32_t>(data.size()));
  // Copies exactly four characters, so the type must have at least that many.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // Skips the 4 length bytes, then covers the type and the data.
  put32(static_cast<std::uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size()))));
  return out;
}

// Takes the file by value, so the caller's copy stays as it was and can be reused for further
// cases. The file must hold at least the 33 bytes up to the end of its header chunk.
std::vector<std::uint8_t> AfterHeader(std::vector<std::uint8_t> png, const std::vector<std::uint8_t>& extra) {
  // The 12 is the chunk's length, type and checksum, 4 bytes each; the 13 is its data.
  constexpr std::size_t kHeaderEnd = 8 + 12 + 13;  // signature, then the header chunk
  png.insert(png.begin() + kHeaderEnd, extra.begin(), extra.end());
  return png;
}

std::vector<std::uint8_t> Deflated(std::size_t zeros) {
  std::vector<std::uint8_t> plain(zeros, 0);
  // compressBound gives the worst case for the buffer. compress2 then overwrites size with the
  // length really used, and the resize below trims the rest.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<std::uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

TEST(RenderImageCodec, PngChunkClaimingMoreThanTheFileHoldsIsRefusedBeforeDecoding) {
  // A downloaded file of a few dozen bytes once made the decoder ask for 1.9 GB for this text chunk.
  std::vector<std::uint8_t> bytes = AfterHeader(engine::EncodePng(3, 3, Gradient(3, 3)),
                                                {0x73, 0x52, 0x47, 0x42, 'i', 'T', 'X', 't', 0, 0, 0, 0});
  // Leaves 73 bytes in all: the 33 of signature and header, then 40 that start with the spliced
  // chunk. Its first four bytes, read as a length, are the 1934772034 in the expected message.
  bytes.resize(8 + 12 + 13 + 40);
  try {
    DecodeImage(bytes);
    FAIL() << "decoded a file whose chunk runs past its end";
  } catch (const ImageCodecError& e) {
    EXPECT_STREQ(e.what(),
                 "png decode failed: chunk 'iTXt' claims 1934772034 bytes, more than the file holds");
  }
}

TEST(RenderImageCodec, PngTextAndProfileChunksLeaveThePictureAsItIs) {
  const auto rgba = Gradient(5, 4);
  const auto png = engine::EncodePng(5, 4, rgba);
  // A keyword, its closing zero and a compression method byte come before the deflated data; the
  // colour profile chunk below has the same layout.
  std::vector<std::uint8_t> ztxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const auto bomb = Deflated(std::size_t{32} << 20);  // inflates to 32 MB of text nobody asked for
  ztxt.insert(ztxt.end(), bomb.begin(), bomb.end());
  std::vector<std::uint8_t> iccp = {'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
  iccp.insert(iccp.end(), bomb.begin(), bomb.end());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"plain text", AfterHeader(png, Chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}))},
      {"compressed text", AfterHeader(png, Chunk("zTXt", ztxt))},
      {"colour profile", AfterHeader(png, Chunk("iCCP", iccp))},
      {"unknown ancillary chunk", AfterHeader(png, Chunk("zzZz", {1, 2, 3}))},
      {"bytes after the end chunk",
       [&] {
         auto b = png;
         b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'j', 'u', 'n', 'k'});
         return b;
       }()},
  };
  for (const Case& c : cases) {
    const auto image = DecodeImage(c.bytes);
    EXPECT_EQ(image.width, 5) << c.what;
    EXPECT_EQ(image.height, 4) << c.what;
    // An exact match, so not even the colour profile may shift a value.
    EXPECT_EQ(image.rgba, rgba) << c.what;
  }
}

// The buffer holds 64 bytes. 5 x 4 needs 80 and 3 x 4 needs 48, so both too few and too many are
// refused. An empty picture is refused though its buffer fits, and so is a quality of 0 with the
// right buffer.
TEST(RenderImageCodec, EncodersRefuseMismatchedBuffers) {
  const auto rgba = Gradient(4, 4);
  EXPECT_THROW(engine::EncodePng(5, 4, rgba), ImageCodecError);
  EXPECT_THROW(engine::EncodePng(0, 0, {}), ImageCodecError);
  EXPECT_THROW(engine::EncodeJpeg(4, 4, rgba, 0), ImageCodecError);
  EXPECT_THROW(engine::EncodeJpeg(3, 4, rgba, 80), ImageCodecError);
}

}  // namespace
