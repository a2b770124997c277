/*
 * Checks the QR renderer by reading its pixels back into a module grid and comparing that with a
 * grid taken straight from libqrencode. ReadBack and Reference both yield a Grid, so the tests
 * compare plain module lists and need no stored picture. The texture test sends the same pixels
 * through a texture first. Encode256 and Encode keep their first result in static storage for the
 * whole process, so test order matters: the bad-input test expects empty stores and has to run
 * before the one that fills them.
 */
#include "framework/ui/qr/qr_code_generate.h"

#include <gtest/gtest.h>
#include <qrencode.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using CorvaneFramework::QrCodeGenerate;

// Reads the module grid back out of the pixels: finds the dark bounding box (the finder patterns sit in
// three corners, so it is the whole code), then samples each module's centre.
struct Grid {
  int modules = 0;
  std::vector<bool> dark;
};

Grid ReadBack(const std::vector<std::uint32_t>& pixels, int size) {
  // The box starts inside out, so the first dark pixel sets all four edges.
  int minX = size, minY = size, maxX = -1, maxY = -1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (pixels[static_cast<std::size_t>(y * size + x)] != QrCodeGenerate::kBlack) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  // The top-left finder is 7 modules wide: its first dark run gives the module size.
  int run = 0;
  while (minX + run <= maxX && pixels[static_cast<std::size_t>(minY * size + minX + run)] == QrCodeGenerate::kBlack) ++run;
  // For "a" at 256 pixels a module is 11 wide, so the run is 77 and 77 / 7 gives 11 back.
  const int scale = run / 7;
  Grid g;
  g.modules = (maxX - minX + 1) / scale;
  for (int my = 0; my < g.modules; ++my) {
    for (int mx = 0; mx < g.modules; ++mx) {
      // Half a module in from its corner lands on the centre; at scale 1 the offset is 0, the
      // module's single pixel.
      const int x = minX + mx * scale + scale / 2, y = minY + my * scale + scale / 2;
      g.dark.push_back(pixels[static_cast<std::size_t>(y * size + x)] == QrCodeGenerate::kBlack);
    }
  }
  return g;
}

// Version 0 lets libqrencode pick the smallest code that holds the bytes. The explicit length
// passes UTF-8 text through as raw bytes.
Grid Reference(const std::string& text, QRecLevel level) {
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                   0, level);
  Grid g;
  g.modules = code->width;
  // Only the low bit of a libqrencode module byte is its colour; the other bits describe the
  // module's role. The grid is copied before the code is freed.
  for (int i = 0; i < code->width * code->width; ++i) g.dark.push_back(code->data[i] & 1);
  QRcode_free(code);
  return g;
}

TEST(QrCodeGenerate, RendersPureModulesThatReadBackAsTheCode) {
  struct Case {
    std::string text;
    // The last case is the tightest fit: 21 modules and a margin of one on each side make exactly
    // 23 pixels.
    int size;
  } cases[] = {{"a", 256}, {"https://corvane.example/invite?code=8F3A-22", 256}, {"邀请码 12345", 300}, {"a", 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.size));
    const auto pixels = QrCodeGenerate::Render(c.text, c.size, true);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.size * c.size));
    for (std::uint32_t p : pixels) ASSERT_TRUE(p == QrCodeGenerate::kBlack || p == QrCodeGenerate::kWhite);
    const Grid expected = Reference(c.text, QR_ECLEVEL_L);
    const Grid got = ReadBack(pixels, c.size);
    EXPECT_EQ(got.modules, expected.modules);
    EXPECT_EQ(got.dark, expected.dark);
    // White padding all round: at least one module of quiet zone.
    const int scale = c.size / (expected.modules + 2);
    for (int i = 0; i < scale; ++i) {
      EXPECT_EQ(pixels[static_cast<std::size_t>(i * c.size + c.size / 2)], QrCodeGenerate::kWhite);
      EXPECT_EQ(pixels[static_cast<std::size_t>((c.size - 1 - i) * c.size + c.size / 2)], QrCodeGenerate::kWhite);
    }
  }
}

TEST(QrCodeGenerate, TheTextureHoldsTheSameModules) {
  const auto pixels = QrCodeGenerate::Render("invite 42", 120, true);
  auto texture = QrCodeGenerate::ToTexture(pixels, 120);
  ASSERT_EQ(texture->Width(), 120);
  std::vector<std::uint32_t> back;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) {
      const engine::Rgba8 p = texture->GetPixel(x, y);
      // Packs the channels as alpha, red, green, blue from the high byte down, the layout of the
      // rendered pixels, so the two lists can be compared whole.
      back.push_back(static_cast<std::uint32_t>(p.a) << 24 | static_cast<std::uint32_t>(p.r) << 16 |
                     static_cast<std::uint32_t>(p.g) << 8 | p.b);
    }
  }
  EXPECT_EQ(back, pixels);
  EXPECT_EQ(ReadBack(back, 120).dark, Reference("invite 42", QR_ECLEVEL_L).dark);
  // 119 x 119 is 14161, which does not match the 14400 pixels given.
  EXPECT_THROW(QrCodeGenerate::ToTexture(pixels, 119), std::invalid_argument);
}

TEST(QrCodeGenerate, BadInputIsAnErrorAndNothingIsCached) {
  EXPECT_THROW(QrCodeGenerate::Encode256(""), std::invalid_argument);
  EXPECT_TRUE(QrCodeGenerate::generateData256.empty());
  // Level M holds at most 2331 bytes in the largest code, so this text is one byte too long.
  EXPECT_THROW(QrCodeGenerate::Encode(std::string(2332, 'x'), 400, 400), std::invalid_argument);
  EXPECT_THROW(QrCodeGenerate::Encode("a", 200, 100), std::invalid_argument);
  // "a" is a 21-module code: 23 pixels is the least that holds it with its margin.
  EXPECT_THROW(QrCodeGenerate::Encode("a", 22, 22), std::invalid_argument);
  EXPECT_THROW(QrCodeGenerate::Render("a", -1, true), std::invalid_argument);
  EXPECT_TRUE(QrCodeGenerate::generateData.empty());
}

TEST(QrCodeGenerate, FirstResultIsKeptWhateverIsAskedLater) {
  const auto& a = QrCodeGenerate::Encode256("a");
  ASSERT_EQ(a.size(), 65536u);
  // The address check below shows the same object comes back; this copy shows that its contents
  // were not overwritten in place either.
  const auto copy = a;
  EXPECT_EQ(&QrCodeGenerate::Encode256("b"), &a);
  EXPECT_EQ(QrCodeGenerate::Encode256("b"), copy);

  const auto& m = QrCodeGenerate::Encode("hello", 100, 100);
  ASSERT_EQ(m.size(), 10000u);
  // Level M, transposed.
  Grid expected = Reference("hello", QR_ECLEVEL_M);
  Grid got = ReadBack(m, 100);
  ASSERT_EQ(got.modules, expected.modules);
  for (int y = 0; y < got.modules; ++y) {
    for (int x = 0; x < got.modules; ++x) {
      EXPECT_EQ(got.dark[static_cast<std::size_t>(y * got.modules + x)],
                expected.dark[static_cast<std::size_t>(x * got.modules + y)]);
    }
  }
  // The kept 100 x 100 result comes back before the new size is looked at: 50 x 60 is not square,
  // yet it raises nothing here.
  EXPECT_EQ(QrCodeGenerate::Encode("other", 50, 60).size(), 10000u);
}

}  // namespace
