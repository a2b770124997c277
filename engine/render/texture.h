// A texture: width, height and RGBA8 pixels, with PNG and JPEG decoding and encoding.
//
// Pixels are stored row by row, top row first (the order of image files), four bytes per pixel; (x, y)
// addresses column x of row y counted from the top. Textures are shared (sprites keep theirs alive); when a
// texture is destroyed its handles turn null and its pixel memory is given back at once, whoever still
// holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

// Shared from itself so that code handed a plain pointer (the script bridge) can join the ownership.
class Texture : public Object, public std::enable_shared_from_this<Texture> {
 public:
  // A texture of the given size (0 allowed, up to kMaxImageSide on a side), every pixel transparent black.
  // Throws std::invalid_argument for a size out of range.
  Texture(int width, int height);
  static std::shared_ptr<Texture> Create(int width, int height) {
    return std::make_shared<Texture>(width, height);
  }
  // A texture holding a decoded PNG or JPEG file (a built-in image resource, a downloaded picture, ...).
  static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> encoded, std::string name = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // For code that writes many pixels at once (the rasterizer, glyph atlases); the size stays fixed.
  std::span<std::uint8_t> MutablePixels() { return pixels_; }

  // Out-of-range coordinates throw std::out_of_range.
  Rgba8 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba8 color);
  // Replaces size and pixels at once; `rgba` must hold width * height * 4 bytes.
  void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
  // A new size with every pixel transparent black.
  void Resize(int width, int height);

  // Decodes a PNG or JPEG file; the texture takes the image's own size. On failure (ImageCodecError) the
  // texture keeps what it had.
  void LoadImage(std::span<const std::uint8_t> encoded);
  std::vector<std::uint8_t> EncodeToPng() const;
  // quality 1..100; alpha is dropped.
  std::vector<std::uint8_t> EncodeToJpg(int quality = 75) const;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string DebugName() const override { return "texture '" + name_ + "'"; }

 protected:
  void OnObjectDestroyed() override;

 private:
  std::size_t Offset(int x, int y) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::string name_;
};

}  // namespace engine
