#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Image files are decoded to and encoded from tightly packed RGBA8 rows, top row first (file order).
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

enum class ImageFormat { Unknown, Png, Jpeg };

class ImageCodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Images larger than this on either side are refused before any pixel memory is taken, so a hostile
// header cannot make the decoder ask for gigabytes.
inline constexpr int kMaxImageSide = 16384;

ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes);

// Decodes a PNG or JPEG file held in memory; throws ImageCodecError on anything else or on damaged data.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);

// rgba must hold width * height * 4 bytes.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);
// quality 1..100; alpha is dropped (JPEG has none).
std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint8_t> rgba, int quality);

}  // namespace engine
