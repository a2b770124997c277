#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "framework/io/file_utils.h"
#include "framework/io/file_utils_private.h"

namespace CorvaneFramework {

std::shared_ptr<engine::Sprite> FileUtils::GetExternalPic(const std::string& path, int width, int height) {
  const std::vector<std::uint8_t> bytes = file_utils_detail::ReadFileBytes(path);
  auto texture = engine::Texture::Create(width, height);
  texture->LoadImage(bytes);
  texture->SetName(path);
  auto sprite = engine::Sprite::Whole(std::move(texture));
  sprite->SetName(path);
  return sprite;
}

}  // namespace CorvaneFramework
