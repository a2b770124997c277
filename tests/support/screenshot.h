// A PNG the player wrote with --screenshot, read back for pixel checks in screen points (y up from the
// bottom-left corner, as the UI lays out). Header-only: its users link engine_render for the decoder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/render/image_codec.h"
#include "tests/support/files.h"

namespace corvane_test {

struct Screenshot {
  engine::DecodedImage image;

  static Screenshot Read(const std::filesystem::path& file) {
    const std::string bytes = ReadText(file);
    return {engine::DecodeImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))};
  }
  int Width() const { return image.width; }
  int Height() const { return image.height; }
  // Red, green and blue at screen point (x, y).
  std::array<int, 3> Rgb(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(image.height - 1 - y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                           4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
  }
};

}  // namespace corvane_test
