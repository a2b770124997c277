/*
 * Numbers a request from the shared counter and encodes it; the other two overloads only refuse.
 */
#include "framework/network/socket/standard_request.h"

namespace CorvaneFramework::Network::Standard {

void Request::Initialize(std::string_view command, std::string_view content) {
  // fetch_add returns the old value, hence the + 1.
  const int32_t id = idGenerator.fetch_add(1, std::memory_order_relaxed) + 1;
  Encode(id, command, content, 0, 0);
}

void Request::Initialize(std::string_view, const ByteArray&) {
  Unsupported();
}

void Request::Initialize(int32_t, int32_t, std::string_view, std::string_view) {
  Unsupported();
}

}  // namespace CorvaneFramework::Network::Standard
