/*
 * Turns text into a square pixel array through libqrencode and, when wanted, into an engine
 * texture. Encode and Encode256 both call Render and store its result in a static vector, which
 * they return by reference; Render and ToTexture store nothing. The statics are filled without a
 * lock, so first calls must not overlap across threads.
 */
#include "framework/ui/qr/qr_code_generate.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace CorvaneFramework {

std::vector<std::uint32_t> QrCodeGenerate::generateData256;
std::vector<std::uint32_t> QrCodeGenerate::generateData;

namespace {
// The library allocates the code, so it has to go back through QRcode_free; the unique_ptr does
// this also when the size check in Render throws.
struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
// One module of white all round, as the code's quiet zone.
constexpr int kMargin = 1;
}  // namespace

std::vector<std::uint32_t> QrCodeGenerate::Render(const std::string& text, int size, bool levelL, bool transposed) {
  if (text.empty()) throw std::invalid_argument("QR encoding failed for '': the text is empty");
  // Eight-bit mode keeps UTF-8 text byte for byte.
  std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        levelL ? QR_ECLEVEL_L : QR_ECLEVEL_M));
  if (!code) throw std::invalid_argument("QR encoding failed for '" + text + "': the text does not fit a QR code");
  const int modules = code->width;
  const int span = modules + 2 * kMargin;
  if (size < span) {
    throw std::invalid_argument("QR encoding failed for '" + text + "': a size of " + std::to_string(size) +
                                " is smaller than the code's " + std::to_string(span) + " modules");
  }
  // Integer division keeps each module a whole number of pixels. A 21-module code at size 256 has
  // a span of 23, a scale of 11 and an offset of (256 - 231) / 2 = 12, so the leftover pixels
  // widen the white border.
  const int scale = size / span;
  const int offset = (size - modules * scale) / 2;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), kWhite);
  for (int my = 0; my < modules; ++my) {
    for (int mx = 0; mx < modules; ++mx) {
      // With 21 modules, my = 1 and mx = 3 read cell 1 * 21 + 3 = 24 normally and cell 3 * 21 + 1
      // = 64 when transposed.
      const int cell = transposed ? mx * modules + my : my * modules + mx;
      // Bit 0 of a libqrencode cell is its colour, 1 for black; the higher bits describe the
      // module's role and have to be masked off.
      if (!(code->data[cell] & 1)) continue;
      for (int y = 0; y < scale; ++y) {
        const std::size_t row = static_cast<std::size_t>(offset + my * scale + y) * static_cast<std::size_t>(size);
        for (int x = 0; x < scale; ++x) pixels[row + static_cast<std::size_t>(offset + mx * scale + x)] = kBlack;
      }
    }
  }
  return pixels;
}

std::shared_ptr<engine::Texture> QrCodeGenerate::ToTexture(const std::vector<std::uint32_t>& colours, int size) {
  // The sign is tested before the casts: squared as unsigned, -2 wraps round to 4 and would match
  // four colours.
  if (size <= 0 || colours.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    throw std::invalid_argument("QR texture failed for " + std::to_string(colours.size()) +
                                " colours: not a square of side " + std::to_string(size));
  }
  std::vector<std::uint8_t> rgba;
  rgba.reserve(colours.size() * 4);
  for (std::uint32_t c : colours) {
    // Shifts give the byte order R, G, B, A on any machine: kBlack becomes 0, 0, 0, 255.
    rgba.push_back(static_cast<std::uint8_t>(c >> 16));
    rgba.push_back(static_cast<std::uint8_t>(c >> 8));
    rgba.push_back(static_cast<std::uint8_t>(c));
    rgba.push_back(static_cast<std::uint8_t>(c >> 24));
  }
  auto texture = engine::Texture::Create(size, size);
  texture->SetPixels(size, size, std::move(rgba));
  return texture;
}

const std::vector<std::uint32_t>& QrCodeGenerate::Encode256(const std::string& text) {
  if (generateData256.empty()) generateData256 = Render(text, 256, true);
  return generateData256;
}

const std::vector<std::uint32_t>& QrCodeGenerate::Encode(const std::string& text, int width, int height) {
  // The stored result is returned before the sides are compared, so unequal sides are refused only
  // while nothing is stored.
  if (!generateData.empty()) return generateData;
  if (width != height) {
    throw std::invalid_argument("QR encoding failed for '" + text + "': width " + std::to_string(width) +
                                " differs from height " + std::to_string(height));
  }
  // Rows and columns swapped, as games already scan it: readers accept the mirrored code.
  generateData = Render(text, width, false, true);
  return generateData;
}

}  // namespace CorvaneFramework
