#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "framework/network/socket/frame_request.h"

namespace CorvaneFramework::Network::Standard {

// Request frame without marker or routing fields: length (36 + N), command slot (32), request id, content.
class Request final : public FrameRequest {
 public:
  Request() : FrameRequest(kStandardFormat) {}

  void Initialize(std::string_view command, std::string_view content);
  // Refused with "unsupport init method".
  [[noreturn]] void Initialize(std::string_view command, const ByteArray& content);
  [[noreturn]] void Initialize(int32_t serverType, int32_t serverId, std::string_view command,
                               std::string_view content);

 private:
  // Counts apart from the Cluster requests; the first request of the process gets 1.
  static inline std::atomic<int32_t> idGenerator{0};
};

}  // namespace CorvaneFramework::Network::Standard
