#pragma once

#include "framework/network/socket/frame_response.h"

namespace CorvaneFramework::Network::Cluster {

// Response frame: length (L >= 37), marker byte (ignored), command slot (32), request id, content (L - 37).
class Response final : public FrameResponse {
 public:
  Response() : FrameResponse(kClusterFormat) {}
};

}  // namespace CorvaneFramework::Network::Cluster
