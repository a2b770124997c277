// A byte stream cut at points the input chooses and fed through the connection's receive buffer and
// frame cutter, as the socket runtime does after each receive: grow by what the next receive asks for,
// append one piece, cut and decode. The first byte of the input picks how many of the following bytes
// give piece sizes; the rest is the stream. A refused frame ends the stream, as it closes a connection.
// Findings: a crash, a sanitizer report, an escaping exception, or a buffer grown beyond what the bytes
// given can justify.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "framework/log/log.h"
#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/cluster_response.h"
#include "framework/network/socket/frame_cutter.h"
#include "framework/network/socket/frame_format.h"

namespace {

using namespace CorvaneFramework;

class DiscardAppender : public ILogAppender {
 public:
  void Log(LogData) override {}
};

const bool kQuiet = [] {
  Log::Instance().SetLogAppender(std::make_shared<DiscardAppender>());
  Log::Instance().SetLogLevel(Log::FATAL);
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)kQuiet;
  if (size < 1) return 0;
  const std::size_t sizeBytes = std::min<std::size_t>(data[0] % 16, size - 1);
  const uint8_t* sizes = data + 1;
  const uint8_t* stream = data + 1 + sizeBytes;
  const std::size_t total = size - 1 - sizeBytes;

  auto buffer = std::make_shared<ByteBuf>(AppConst::BUFF_SIZE, ByteBuf::kMaxCapacity);
  Network::Cluster::Response response;
  int32_t nextReceive = AppConst::BUFF_SIZE;
  std::size_t at = 0, piece = 0;
  while (at < total) {
    // The piece the "network" delivers: at most what the receive asked for.
    std::size_t want = sizeBytes ? 1 + sizes[piece++ % sizeBytes] * 17 : 4096;
    want = std::min({want, total - at, static_cast<std::size_t>(nextReceive)});
    if (buffer->WritableBytes() < nextReceive) buffer->EnsureWritable(nextReceive);
    std::copy(stream + at, stream + at + want, buffer->Data()->data() + buffer->WriterIndex);
    buffer->WriterIndex += static_cast<int32_t>(want);
    at += want;
    Network::FrameCut cut;
    try {
      cut = Network::CutFrames(*buffer, Network::kClusterFormat.responseHeader, [&](ByteBuf& b, int32_t length) {
        response.Initialize(b, length);
        response.Reset();
      });
    } catch (const std::exception&) {
      break;  // the connection's receive-failure path
    }
    if (cut.malformedLength) break;
    if (cut.nextReceiveSize <= 0 || cut.nextReceiveSize > AppConst::MAX_BUFF_SIZE) std::abort();
    nextReceive = cut.nextReceiveSize;
    // Never more room than the bytes received so far, doubled, plus one receive.
    const std::size_t bound = 2 * (at + AppConst::MAX_BUFF_SIZE) + AppConst::BUFF_SIZE;
    if (static_cast<std::size_t>(buffer->Capacity()) > bound) std::abort();
  }
  return 0;
}
