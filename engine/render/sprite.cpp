/*
 * Makes sprites and refuses bad input at construction, so the rectangle lies inside a live texture
 * at that moment; Whole goes through Create to the same constructor and its checks.
 */
#include "engine/render/sprite.h"

#include <stdexcept>

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vector2 pivot)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {
  if (!texture_ || texture_->IsDestroyed()) throw std::invalid_argument("sprite needs a live texture");
  // Written so that NaN fails too.
  const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                      rect.x + rect.width <= static_cast<float>(texture_->Width()) &&
                      rect.y + rect.height <= static_cast<float>(texture_->Height());
  if (!inside) {
    throw std::invalid_argument(
        "sprite rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
        std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") leaves the " +
        std::to_string(texture_->Width()) + "x" + std::to_string(texture_->Height()) + " texture");
  }
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture) {
  if (!texture) throw std::invalid_argument("sprite needs a live texture");
  // The size has to be read before the next line moves the pointer away. A destroyed texture
  // measures 0x0 here and is then refused by the constructor.
  const PixelRect rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  return Create(std::move(texture), rect, {0.5f, 0.5f});
}

}  // namespace engine
