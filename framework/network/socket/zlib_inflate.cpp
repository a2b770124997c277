#include "framework/network/socket/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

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

std::atomic<std::size_t> g_maxInflatedSize{kDefaultMaxInflatedSize};

}  // namespace

void SetMaxInflatedSize(std::size_t bytes) {
  g_maxInflatedSize.store(bytes);
}

std::size_t MaxInflatedSize() {
  return g_maxInflatedSize.load();
}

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
    const std::size_t limit = std::min<std::size_t>(MaxInflatedSize(), ByteBuf::kMaxCapacity - 1);
    for (;;) {
      const auto inflated = static_cast<std::size_t>(output->WriterIndex);
      if (inflated > limit) {
        error = "inflated size exceeds the limit of " + std::to_string(limit) + " bytes";
        break;
      }
      output->EnsureWritable(kMinWritable);
      // One byte past the limit is enough to tell that the stream goes past it.
      const int32_t writable =
          static_cast<int32_t>(std::min<std::size_t>(output->WritableBytes(), limit + 1 - inflated));
      inflater.stream.next_out = output->Data()->data() + output->WriterIndex;
      inflater.stream.avail_out = static_cast<uInt>(writable);
      const int result = inflate(&inflater.stream, Z_NO_FLUSH);
      const int32_t produced = writable - static_cast<int32_t>(inflater.stream.avail_out);
      output->WriterIndex += produced;
      if (result == Z_STREAM_END && static_cast<std::size_t>(output->WriterIndex) <= limit) return output;
      if (result == Z_STREAM_END) continue;  // refused at the top of the loop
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
