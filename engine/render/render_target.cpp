/*
 * Validates a render target's depth and runs the pool of temporary targets. A lent target sits in
 * the taken list; giving it back moves it to the free list, where a later request with equal size,
 * depth and format finds it.
 */
#include "engine/render/render_target.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

RenderTarget::RenderTarget(int width, int height, int depthBits, RenderTargetFormat format)
    : Texture(width, height), depthBits_(depthBits), format_(format) {
  if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32) {
    throw std::invalid_argument("render target depth of " + std::to_string(depthBits) + " bits is not supported");
  }
}

std::shared_ptr<RenderTarget> RenderTargetPool::Take(int width, int height, int depthBits,
                                                     RenderTargetFormat format) {
  auto match = std::find_if(free_.begin(), free_.end(), [&](const auto& t) {
    return t->Width() == width && t->Height() == height && t->DepthBits() == depthBits && t->Format() == format &&
           !t->IsDestroyed();
  });
  std::shared_ptr<RenderTarget> target;
  if (match != free_.end()) {
    target = *match;
    free_.erase(match);
    // A reused target still holds its last user's pixels, so it is zeroed to transparent black.
    std::fill(target->MutablePixels().begin(), target->MutablePixels().end(), std::uint8_t{0});
  } else {
    target = RenderTarget::Create(width, height, depthBits, format);
    target->SetName("temporary");
  }
  // This reference keeps a lent target alive until it is given back, even if the caller drops its
  // own.
  taken_.push_back(target);
  return target;
}

bool RenderTargetPool::GiveBack(const std::shared_ptr<RenderTarget>& target) {
  auto it = std::find(taken_.begin(), taken_.end(), target);
  if (!target || it == taken_.end()) return false;
  // Keep the pool's own pointer: the caller's may not own the target.
  std::shared_ptr<RenderTarget> owned = std::move(*it);
  taken_.erase(it);
  // A destroyed target counts as returned but is not offered again.
  if (owned->IsDestroyed()) return true;
  free_.push_back(std::move(owned));
  // The front is the one returned longest ago, so a seventeenth free target pushes it out.
  if (free_.size() > kKeptFree) free_.erase(free_.begin());
  return true;
}

}  // namespace engine
