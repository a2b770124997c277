// A blocking client of the loopback game server for tests: Cluster request frames out, response frames in,
// over a real socket on 127.0.0.1.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane_test {

inline std::vector<uint8_t> ClusterRequest(const std::string& command, int32_t id, const std::string& content) {
  std::vector<uint8_t> out;
  auto put = [&](int32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
  };
  put(45 + static_cast<int32_t>(content.size()));
  out.push_back(1);
  put(2);
  put(7);
  for (std::size_t i = 0; i < 32; ++i) out.push_back(i < command.size() ? static_cast<uint8_t>(command[i]) : 0);
  put(id);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

struct ClusterResponse {
  std::string command;
  int32_t requestId = 0;
  std::string content;
};

class ClusterClient {
 public:
  explicit ClusterClient(uint16_t port) : socket_(context_) {
    socket_.connect({asio::ip::address_v4::loopback(), port});
    // A server that never answers fails the read after a while instead of hanging the test.
    timeval limit{10, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  // Sends a request with the next request id (from 1) and returns that id.
  int32_t Send(const std::string& command, const std::string& content) {
    SendBytes(ClusterRequest(command, ++lastId_, content));
    return lastId_;
  }
  void SendBytes(const std::vector<uint8_t>& bytes) { asio::write(socket_, asio::buffer(bytes)); }

  // The next response frame, whole (length field included).
  std::vector<uint8_t> ReadFrame() {
    uint8_t length[4];
    asio::read(socket_, asio::buffer(length));
    const uint32_t n =
        (uint32_t{length[0]} << 24) | (uint32_t{length[1]} << 16) | (uint32_t{length[2]} << 8) | length[3];
    std::vector<uint8_t> frame(4 + n);
    std::copy(length, length + 4, frame.begin());
    asio::read(socket_, asio::buffer(frame.data() + 4, n));
    return frame;
  }

  // The next response, cut as the Cluster format lays it out: a flag byte, the command, the request id.
  ClusterResponse Read() {
    const std::vector<uint8_t> frame = ReadFrame();
    ClusterResponse r;
    if (frame.size() < 4 + 37) return r;
    r.command.assign(reinterpret_cast<const char*>(&frame[5]), 32);
    r.command.erase(r.command.find_last_not_of('\0') + 1);
    const uint8_t* id = &frame[37];
    r.requestId = static_cast<int32_t>((uint32_t{id[0]} << 24) | (uint32_t{id[1]} << 16) | (uint32_t{id[2]} << 8) | id[3]);
    r.content.assign(frame.begin() + 41, frame.end());
    return r;
  }

  // Sends a request and reads its response.
  ClusterResponse Call(const std::string& command, const std::string& content) {
    Send(command, content);
    return Read();
  }

 private:
  asio::io_context context_;
  asio::ip::tcp::socket socket_;
  int32_t lastId_ = 0;
};

}  // namespace corvane_test
