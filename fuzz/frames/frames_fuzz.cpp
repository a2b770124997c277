// Feeds one input to every decoder of incoming frames: cut into length-prefixed frames as the connection
// does, decoded in both formats from a buffer and from a reader in both byte orders, and inflated as
// content. Decoders may refuse a frame with an exception; anything else (a crash, a sanitizer report, a
// leak) is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "engine/io/binary_reader.h"
#include "framework/log/log.h"
#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/cluster_response.h"
#include "framework/network/socket/standard_response.h"
#include "framework/network/socket/zlib_inflate.h"

namespace {

using namespace CorvaneFramework;

class DiscardAppender : public ILogAppender {
 public:
  void Log(LogData) override {}
};

template <typename Response>
void CutAndDecode(std::span<const uint8_t> bytes) {
  auto buffer = std::make_shared<ByteBuf>(0, ByteBuf::kMaxCapacity);
  buffer->WriteBytes(bytes);
  Response response;
  while (buffer->ReadableBytes() > 4) {
    const int32_t length = buffer->ReadInt();
    if (length < 0 || length > buffer->ReadableBytes()) break;
    try {
      response.Initialize(*buffer, length);
    } catch (const std::exception&) {
      buffer->ReaderIndex += length;  // a refused frame is skipped whole
      continue;
    }
    (void)response.GetContent();
    response.UnCompress();
    (void)response.GetContent();
    response.Reset();
  }
}

template <typename Response>
void DecodeFromReader(std::span<const uint8_t> bytes, bool bigEndian) {
  engine::BinaryReader reader(bytes, bigEndian);
  Response response;
  try {
    while (reader.Remaining() > 4) {
      const int32_t length = reader.ReadInt32();
      response.Initialize(reader, length);
      (void)response.GetUnCompressContent();
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Log::Instance().SetLogAppender(std::make_shared<DiscardAppender>());
    return true;
  }();
  (void)quiet;
  const std::span<const uint8_t> bytes(data, size);
  CutAndDecode<Network::Cluster::Response>(bytes);
  CutAndDecode<Network::Standard::Response>(bytes);
  DecodeFromReader<Network::Cluster::Response>(bytes, true);
  DecodeFromReader<Network::Standard::Response>(bytes, false);
  std::string error;
  if (ByteBufPtr inflated = Network::InflateZlib(bytes, error)) inflated->Release();
  return 0;
}
