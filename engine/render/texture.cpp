/*
 * Keeps a texture's size and its RGBA8 buffer in step. Construction, resizing and decoding all end
 * in SetPixels, which checks the size and the buffer before it changes anything, so a throw leaves
 * the old picture whole. Single-pixel access takes its bounds check from Offset. Destruction
 * brings the size to 0x0, after which GetPixel and SetPixel throw for every coordinate.
 */
#include "engine/render/texture.h"

#include <stdexcept>

#include "engine/render/image_codec.h"

namespace engine {
namespace {

void CheckSize(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) {
    throw std::invalid_argument("texture size " + std::to_string(width) + "x" + std::to_string(height) +
                                " is out of range (0 to " + std::to_string(kMaxImageSide) + " a side)");
  }
}

// Widening before the multiplication keeps the product out of int arithmetic. CheckSize must have
// run first, since a negative side would turn into a huge count here.
std::size_t ByteCount(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

Texture::Texture(int width, int height) {
  Resize(width, height);
}

std::shared_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> encoded, std::string name) {
  auto texture = Create(0, 0);
  texture->LoadImage(encoded);
  texture->SetName(std::move(name));
  return texture;
}

std::size_t Texture::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                            std::to_string(width_) + "x" + std::to_string(height_) + " texture");
  }
  // In a texture 4 pixels wide, (1, 2) gives (2 * 4 + 1) * 4 = byte 36.
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
}

Rgba8 Texture::GetPixel(int x, int y) const {
  const std::uint8_t* p = pixels_.data() + Offset(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Rgba8 color) {
  std::uint8_t* p = pixels_.data() + Offset(x, y);
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  CheckSize(width, height);
  if (rgba.size() != ByteCount(width, height)) {
    throw std::invalid_argument("pixel buffer of " + std::to_string(rgba.size()) + " bytes does not match " +
                                std::to_string(width) + "x" + std::to_string(height));
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
}

void Texture::Resize(int width, int height) {
  // Checked here as well, because the buffer is allocated before SetPixels gets to its own check.
  CheckSize(width, height);
  SetPixels(width, height, std::vector<std::uint8_t>(ByteCount(width, height), 0));
}

void Texture::LoadImage(std::span<const std::uint8_t> encoded) {
  DecodedImage image = DecodeImage(encoded);
  SetPixels(image.width, image.height, std::move(image.rgba));
}

std::vector<std::uint8_t> Texture::EncodeToPng() const {
  return EncodePng(width_, height_, pixels_);
}

std::vector<std::uint8_t> Texture::EncodeToJpg(int quality) const {
  return EncodeJpeg(width_, height_, pixels_, quality);
}

void Texture::OnObjectDestroyed() {
  width_ = 0;
  height_ = 0;
  // Swapping with an empty vector releases the memory; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace engine
