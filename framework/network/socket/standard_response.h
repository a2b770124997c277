#pragma once

#include "framework/network/socket/frame_response.h"

namespace CorvaneFramework::Network::Standard {

// Response frame: length (L >= 36), command slot (32), request id, content (L - 36).
class Response final : public FrameResponse {
 public:
  Response() : FrameResponse(kStandardFormat) {}
};

}  // namespace CorvaneFramework::Network::Standard
