#include "framework/network/socket/zlib_inflate.h"

#include <zlib.h>

#include <exception>

#include "framework/network/socket/shared_byte_buf_pool.h"

namespace CorvaneFramework::Network {

namespace {

// Frees the inflater whichever way the loop ends.
struct Inflater {
  z_stream stream{};
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

constexpr int32_t kMinWritable = 1024;

}  // namespace

ByteBufPtr InflateZlib(std::span<const uint8_t> input, std::string& error) {
  Inflater inflater;
  if (inflateInit(&inflater.stream) != Z_OK) {
    error = "inflater could not start";
    return nullptr;
  }
  inflater.ready = true;
  ByteBufPtr output;
  try {
    output = AllocateSharedByteBuf();
    // zlib takes at most 4 GiB per call; content buffers never hold more than 2 GiB.
    inflater.stream.next_in = const_cast<Bytef*>(input.data());
    inflater.stream.avail_in = static_cast<uInt>(input.size());
    for (;;) {
      output->EnsureWritable(kMinWritable);
      const int32_t writable = output->WritableBytes();
      inflater.stream.next_out = output->Data()->data() + output->WriterIndex;
      inflater.stream.avail_out = static_cast<uInt>(writable);
      const int result = inflate(&inflater.stream, Z_NO_FLUSH);
      const int32_t produced = writable - static_cast<int32_t>(inflater.stream.avail_out);
      output->WriterIndex += produced;
      if (result == Z_STREAM_END) return output;
      if (result == Z_OK && produced > 0) continue;
      if (result == Z_OK || result == Z_BUF_ERROR) {
        // Room to write was there, so no progress means the input ran out before the stream finished.
        if (inflater.stream.avail_in == 0) {
          error = "stream ended before it was finished";
          break;
        }
        if (produced > 0 || result == Z_OK) continue;
      }
      error = inflater.stream.msg ? inflater.stream.msg : zError(result);
      break;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (output) output->Release();
  return nullptr;
}

}  // namespace CorvaneFramework::Network
