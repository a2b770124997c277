// Read-back: copying a rectangle of one texture (a render target, the screen image) into another.
#pragma once

#include "engine/render/texture.h"

namespace engine {

// A rectangle of whole pixels, origin at the bottom-left corner (y up, as screen points are).
struct PixelArea {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const PixelArea&) const = default;
};

// Copies `area` of `source` into `destination` with the area's bottom-left corner landing at
// (destX, destY) (also y up). The area is clamped to the source and the landing spot to the destination:
// nothing outside either is read or written, and destination pixels the clamped area does not cover keep
// what they held. Returns the area actually copied, in source pixels (empty when none).
PixelArea ReadPixels(const Texture& source, PixelArea area, Texture& destination, int destX = 0, int destY = 0);

}  // namespace engine
