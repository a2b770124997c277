#include <stdexcept>
#include <string>

#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "framework/io/file_utils.h"
#include "framework/io/file_utils_private.h"

namespace CorvaneFramework {

std::shared_ptr<engine::Sprite> FileUtils::GetExternalPic(const std::string& path, int width, int height) {
  // The size asked for is only where the texture would start: the picture's own size replaces it, so
  // nothing is allocated for it. It is still checked, as a texture of that size would be.
  if (width < 0 || height < 0 || width > engine::kMaxImageSide || height > engine::kMaxImageSide) {
    throw std::invalid_argument("GetExternalPic failed for '" + path + "': size " + std::to_string(width) + "x" +
                                std::to_string(height) + " is out of range");
  }
  const std::vector<std::uint8_t> bytes = file_utils_detail::ReadFileBytes(path);
  // Decoded before any pixel memory is taken: a damaged file costs nothing but its own bytes.
  auto texture = engine::Texture::Decode(bytes, path);
  auto sprite = engine::Sprite::Whole(std::move(texture));
  sprite->SetName(path);
  return sprite;
}

}  // namespace CorvaneFramework
