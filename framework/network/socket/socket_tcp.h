#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>
#include <string>

#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/cluster_request.h"

namespace CorvaneFramework {

class SocketRuntime;
class SocketTcp;
using ClusterRequestPtr = std::shared_ptr<Network::Cluster::Request>;

// What a connection reports to, on the socket runtime's thread (the timeout is scheduled from the main
// thread). Every report names the connection it comes from, so an owner can drop reports of a connection
// it has already let go of, atomically with letting it go.
class SocketTcpOwner {
 public:
  virtual ~SocketTcpOwner() = default;
  virtual void OnConnectionEvent(const SocketTcp* from, int32_t code) = 0;
  // Cuts and decodes the frames in buff (under one hold of the owner's lock); returns how many bytes the
  // next receive should ask for, or throws / returns nullopt on a stream that cannot be decoded (the
  // reason in `error`).
  virtual std::optional<int32_t> OnConnectionData(const SocketTcp* from, ByteBuf& buff, std::string& error) = 0;
  // A request whose send finished, failed or was dropped by a close; each comes back exactly once.
  virtual void OnRequestDone(const SocketTcp* from, ClusterRequestPtr request) = 0;
  // Runs `action` on the main thread after `seconds` of engine time; false when there is no engine timer,
  // and the connection times its connect itself.
  virtual bool ScheduleTimeout(float seconds, std::function<void()> action) = 0;
};

// One TCP connection to a game server. Every piece of its state lives on one strand of the socket
// runtime: the main thread's connect, send, close and timeout post to it, and its completions run on it,
// so the connect completion and the timeout never both act on one attempt, and a close can never return
// the receive buffer while a completion still cuts frames from it. The main thread reads only the atomic
// mirrors (IsConnected, whether a socket or a connect attempt is held).
//
// Writes go out one at a time with a queue behind, so concurrent sends never interleave on the wire.
class SocketTcp : public std::enable_shared_from_this<SocketTcp> {
 public:
  static constexpr int CONN_TIMEOUT = 2;

  // Made through Create so that the runtime can reach it at shutdown.
  static std::shared_ptr<SocketTcp> Create(SocketRuntime& runtime, std::string networkName,
                                           std::weak_ptr<SocketTcpOwner> socketClient);
  ~SocketTcp();
  SocketTcp(const SocketTcp&) = delete;
  SocketTcp& operator=(const SocketTcp&) = delete;

  void ConnectServer(const std::string& host, int32_t port, bool isIPv6);
  // True once the request is queued for sending; false (nothing sent, the request still the caller's)
  // when there is no connected socket.
  bool SendMessage(const ClusterRequestPtr& request);
  int32_t CheckSocketState(const std::string& networkName);
  void Close();
  // Closes everything and abandons a pending connect: nothing is reported afterwards.
  void Dispose();
  bool IsConnected() const { return isConnected_.load(); }

  const std::string& NetworkName() const { return networkName_; }
  // The receive buffer after the last cut (capacity, reader and writer index), for diagnostics and tests.
  struct BufferState {
    int32_t capacity = 0, readerIndex = 0, writerIndex = 0;
  };
  BufferState ReceiveBuffer() const {
    return {bufferCapacity_.load(), bufferReader_.load(), bufferWriter_.load()};
  }

  // The runtime's shutdown: Shutdown posts the close; DropSockets frees what is left once its thread is
  // gone.
  void Shutdown();
  void DropSockets();

 private:
  using Socket = asio::ip::tcp::socket;
  SocketTcp(SocketRuntime& runtime, std::string networkName, std::weak_ptr<SocketTcpOwner> socketClient);

  // All below run on the strand.
  void StartConnect(std::shared_ptr<Socket> socket, asio::ip::tcp::endpoint endpoint);
  void OnConnected(const std::shared_ptr<Socket>& socket, const std::error_code& ec);
  void OnConnectTimeout();
  void StartReceive();
  void OnReceived(const std::error_code& ec, std::size_t bytes);
  void QueueSend(ClusterRequestPtr request);
  void WriteNext();
  void OnWritten(const std::error_code& ec);
  void FinishWrite(const std::error_code& ec);
  void CloseNow();
  // Closes; only the first failure reports its code (and is logged by the caller). True for that one.
  bool CloseAndReportFirst(int32_t code);
  void FailWithError(int32_t code, const std::string& error);
  void FailWithText(int32_t code, const std::string& text);
  void Report(int32_t code);
  void ReleaseRequest(ClusterRequestPtr request);

  std::optional<asio::strand<asio::io_context::executor_type>> strand_;
  std::string networkName_;
  std::weak_ptr<SocketTcpOwner> socketClient_;

  // Strand state.
  std::shared_ptr<Socket> socket_;
  std::shared_ptr<Socket> connecting_;
  std::optional<asio::steady_timer> fallbackTimer_;
  ByteBufPtr buff_;
  int32_t nextBuffSize_ = 4096;
  void DrainOutbox();

  std::deque<ClusterRequestPtr> sendQueue_;
  // How many requests at the front of sendQueue_ the write in flight carries (0: none in flight). One
  // write gathers every request queued when it starts, so a burst of sends costs one system call.
  std::size_t writing_ = 0;
  std::vector<asio::const_buffer> gather_;

  // Sends cross from the main thread in a batch: one post wakes the strand for all queued meanwhile.
  std::mutex outboxLock_;
  std::vector<ClusterRequestPtr> outbox_;
  std::vector<ClusterRequestPtr> draining_;
  bool drainPosted_ = false;
  bool reported_ = false;  // 102/103 already reported: the first close wins

  // Mirrors for the main thread.
  std::atomic<bool> isConnected_{false};
  std::atomic<bool> hasSocket_{false};
  // Once connected, a closed connection reads as not connected rather than as none at all.
  std::atomic<bool> wasConnected_{false};
  std::atomic<bool> connectingFlag_{false};
  std::atomic<bool> disposed_{false};
  // The runtime has stopped and its context is gone: nothing may be posted any more.
  std::atomic<bool> detached_{false};
  std::atomic<int> nativeHandle_{-1};
  std::atomic<int32_t> bufferCapacity_{0}, bufferReader_{0}, bufferWriter_{0};
};

}  // namespace CorvaneFramework
