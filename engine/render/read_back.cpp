#include "engine/render/read_back.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {

PixelArea ReadPixels(const Texture& source, PixelArea area, Texture& destination, int destX, int destY) {
  // 64-bit sums: a script may pass any int, and x + width must not wrap around.
  std::int64_t x0 = area.x, y0 = area.y;
  std::int64_t x1 = x0 + std::max(area.width, 0), y1 = y0 + std::max(area.height, 0);
  std::int64_t dx = destX, dy = destY;
  // Clamp to the source; the landing spot moves with a clipped left or bottom edge.
  if (x0 < 0) dx -= x0, x0 = 0;
  if (y0 < 0) dy -= y0, y0 = 0;
  x1 = std::min<std::int64_t>(x1, source.Width());
  y1 = std::min<std::int64_t>(y1, source.Height());
  // Then to the destination.
  if (dx < 0) x0 -= dx, dx = 0;
  if (dy < 0) y0 -= dy, dy = 0;
  x1 = std::min<std::int64_t>(x1, x0 + destination.Width() - dx);
  y1 = std::min<std::int64_t>(y1, y0 + destination.Height() - dy);
  if (x1 <= x0 || y1 <= y0) return {};

  const auto width = static_cast<std::size_t>(x1 - x0);
  const std::uint8_t* src = source.Pixels().data();
  std::uint8_t* dst = destination.MutablePixels().data();
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t srcRow = source.Height() - 1 - y;
    const std::int64_t dstRow = destination.Height() - 1 - (dy + (y - y0));
    std::memcpy(dst + static_cast<std::size_t>((dstRow * destination.Width() + dx) * 4),
                src + static_cast<std::size_t>((srcRow * source.Width() + x0) * 4), width * 4);
  }
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace engine
