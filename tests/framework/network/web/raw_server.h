// A loopback HTTP server whose answers are written byte by byte by the test: wrong ranges, cut bodies,
// stalls, broken status lines. Each connection reads one request (head and Content-Length body), records
// it, and hands the socket to the test's handler; the connection closes when the handler returns.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace web_test {

struct RawRequest {
  std::string head;  // request line and headers, up to and without the empty line
  std::string body;
  std::string Header(const std::string& name) const;  // value of the first header of that name, or ""
  std::string Line() const { return head.substr(0, head.find("\r\n")); }
};

class RawConnection {
 public:
  explicit RawConnection(int fd) : fd_(fd) {}
  // false once the peer has gone.
  bool Send(const std::string& bytes);
  // Blocks until the server stops (a stall that outlasts any client timeout).
  void Hold(const std::atomic<bool>& stopping);

 private:
  int fd_;
};

class RawServer {
 public:
  using Handler = std::function<void(const RawRequest&, RawConnection&)>;
  explicit RawServer(Handler handler);
  ~RawServer();

  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<RawRequest> Requests() const;
  const std::atomic<bool>& Stopping() const { return stopping_; }

 private:
  void Serve(int fd);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex lock_;
  std::vector<RawRequest> requests_;
  std::vector<std::thread> connections_;
};

// A port on 127.0.0.1 that nothing listens on (bound and closed again).
int ClosedPort();

}  // namespace web_test
