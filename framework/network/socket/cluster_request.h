#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "framework/network/socket/frame_request.h"

namespace CorvaneFramework::Network::Cluster {

// Request frame with the marker byte and the two routing fields:
// length (45 + N), 01, server type, server id, command slot (32), request id, content (N).
class Request final : public FrameRequest {
 public:
  Request() : FrameRequest(kClusterFormat) {}

  void Initialize(int32_t serverType, int32_t serverId, std::string_view command, std::string_view content);
  // Cluster frames always carry routing fields; these forms are refused with "unsupport init method".
  [[noreturn]] void Initialize(std::string_view command, std::string_view content);
  [[noreturn]] void Initialize(std::string_view command, const ByteArray& content);

 private:
  // The last id handed out; the first request of the process gets 1. Wraps as a signed 32-bit value.
  static inline std::atomic<int32_t> idGenerator{0};
};

}  // namespace CorvaneFramework::Network::Cluster
