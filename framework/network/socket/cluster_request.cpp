/*
 * Draws the next process-wide request id and passes it with the routing fields to the shared
 * encoder, while the forms without routing fields throw.
 */
#include "framework/network/socket/cluster_request.h"

namespace CorvaneFramework::Network::Cluster {

void Request::Initialize(int32_t serverType, int32_t serverId, std::string_view command,
                         std::string_view content) {
  // The id is spent even if Encode then throws.
  const int32_t id = idGenerator.fetch_add(1, std::memory_order_relaxed) + 1;
  Encode(id, command, content, serverType, serverId);
}

void Request::Initialize(std::string_view, std::string_view) {
  Unsupported();
}

void Request::Initialize(std::string_view, const ByteArray&) {
  Unsupported();
}

}  // namespace CorvaneFramework::Network::Cluster
