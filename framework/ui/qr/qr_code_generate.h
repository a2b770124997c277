#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace CorvaneFramework {

// Renders a text as a QR code into 32-bit colours (0xAARRGGBB: opaque black 0xFF000000, white
// 0xFFFFFFFF), row by row: index i * width + j is the pixel at x = j, y = i. Each function keeps its first
// result for the life of the process and returns it for every later call, whatever it is passed; a
// failed encoding keeps nothing. Errors (std::invalid_argument): an empty text, a text the code cannot
// hold, a width different from the height, or a size smaller than the code plus its one-module margin.
class QrCodeGenerate {
 public:
  static constexpr std::uint32_t kBlack = 0xFF000000u;
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

  // 256 x 256, error-correction level L.
  static const std::vector<std::uint32_t>& Encode256(const std::string& text);
  // width x height, error-correction level M, the module matrix written transposed.
  static const std::vector<std::uint32_t>& Encode(const std::string& text, int width, int height);

  // The shared caches (empty until the first success).
  static std::vector<std::uint32_t> generateData256;
  static std::vector<std::uint32_t> generateData;

  // A square texture of the colours (pixel (x = j, y = i) from index i * size + j), for an image element
  // or a PNG file; std::invalid_argument when the colours are not size x size.
  static std::shared_ptr<engine::Texture> ToTexture(const std::vector<std::uint32_t>& colours, int size);

  // Without caching: modules scaled by floor(size / (modules + 2)), centred on white.
  static std::vector<std::uint32_t> Render(const std::string& text, int size, bool levelL, bool transposed = false);
};

}  // namespace CorvaneFramework
