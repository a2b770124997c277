#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "framework/core/app_const.h"
#include "framework/network/socket/byte_buf.h"

namespace CorvaneFramework::Network {

// What one pass over a receive buffer found.
struct FrameCut {
  // How many bytes the next receive asks for.
  int32_t nextReceiveSize = AppConst::BUFF_SIZE;
  // Set when a frame announced a length shorter than the fixed header (or negative): the stream cannot be
  // cut any further. Frames cut before it were delivered.
  std::optional<int32_t> malformedLength;
};

// Cuts every complete length-prefixed frame from the readable bytes of `buff` and hands each to
// `deliver(buff, length)`, which must consume exactly `length` bytes. A frame not yet complete stays in
// the buffer, its length unread; when nothing is left the indexes go back to 0, the only point at which
// the buffer's space is reused. A buffer that has grown past AppConst::MAX_BUFF_SIZE asks only for the rest
// of the pending frame, so that it can drain to empty; whatever a length announces, a receive never asks
// for more than MAX_BUFF_SIZE bytes, so a hostile length cannot make the buffer allocate memory that has
// not arrived.
template <class Deliver>
FrameCut CutFrames(ByteBuf& buff, int32_t minLength, Deliver&& deliver) {
  FrameCut cut;
  int32_t missing = 4;
  while (buff.ReadableBytes() > 4) {
    const int32_t length = buff.ReadInt();
    if (length < minLength) {
      cut.malformedLength = length;
      return cut;
    }
    const int32_t available = buff.ReadableBytes();
    if (available < length) {
      buff.ReaderIndex -= 4;
      missing = length - available;
      break;
    }
    deliver(buff, length);
  }
  if (buff.ReadableBytes() == 0) {
    buff.ReaderIndex = 0;
    buff.WriterIndex = 0;
  } else if (buff.Capacity() > AppConst::MAX_BUFF_SIZE && buff.WritableBytes() < AppConst::BUFF_SIZE) {
    cut.nextReceiveSize = missing;
  }
  cut.nextReceiveSize = std::min(cut.nextReceiveSize, int32_t{AppConst::MAX_BUFF_SIZE});
  return cut;
}

}  // namespace CorvaneFramework::Network
