/*
 * Accepts loopback connections and serves each on a thread of its own: bytes are gathered until
 * the head and its Content-Length body are complete, the request is recorded, and the handler
 * answers on the raw socket. The threads poll in steps of 20 ms so that they notice the stop flag
 * soon. One mutex guards the recorded requests and the connection threads. Shutdown sets the flag,
 * then joins the acceptor and after it the connections, so a handler that blocks has to watch the
 * flag or return by itself.
 */
#include "tests/framework/network/web/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace web_test {

namespace {

// Binding to port 0 lets the system pick a free port, and getsockname reads it back.
int Listen(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0)
    std::abort();
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string RawRequest::Header(const std::string& name) const {
  // With the colon included, "Content" does not match a Content-Type line.
  const std::string wanted = Lower(name) + ":";
  // Starting at the first line break skips the request line.
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos) {
    const std::size_t start = pos + 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (Lower(line.substr(0, wanted.size())) == wanted) {
      std::string value = line.substr(wanted.size());
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      return value;
    }
    pos = end;
  }
  return "";
}

bool RawConnection::Send(const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error return instead of a SIGPIPE that would end the test.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void RawConnection::Hold(const std::atomic<bool>& stopping) {
  while (!stopping.load()) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char c;
      if (::recv(fd_, &c, 1, MSG_PEEK) <= 0) return;  // the client gave up
      // The peeked byte stays unread, so poll returns at once; the sleep keeps the loop from
      // spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = Listen(port_);
  acceptor_ = std::thread([this] {
    while (!stopping_.load()) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(lock_);
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

RawServer::~RawServer() {
  stopping_ = true;
  acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(lock_);
    // The threads are joined outside the lock because Serve takes it to record a request; with the
    // acceptor gone, none is added meanwhile.
    connections.swap(connections_);
  }
  for (std::thread& t : connections) t.join();
  ::close(listener_);
}

std::vector<RawRequest> RawServer::Requests() const {
  std::lock_guard lock(lock_);
  return requests_;
}

void RawServer::Serve(int fd) {
  std::string data;
  char buffer[64 * 1024];
  RawRequest request;
  std::size_t end = std::string::npos;
  while (!stopping_.load()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (end == std::string::npos) end = data.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    request.head = data.substr(0, end);
    const std::string length = request.Header("Content-Length");
    const std::size_t want = length.empty() ? 0 : std::stoul(length);
    // The 4 bytes are the \r\n\r\n after the head; while the body is short, reading goes on.
    if (data.size() - end - 4 < want) continue;
    request.body = data.substr(end + 4, want);
    {
      // Recorded before the handler runs, so a test can see a request whose handler is still
      // holding the connection.
      std::lock_guard lock(lock_);
      requests_.push_back(request);
    }
    RawConnection connection(fd);
    handler_(request, connection);
    break;
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

int ClosedPort() {
  int port = 0;
  const int fd = Listen(port);
  ::close(fd);
  return port;
}

}  // namespace web_test
