/*
 * Opens one TCP connection, reads frames from it, sends queued requests and closes it, with the
 * asio handlers serialized on strand_. An attempt ends when connectingFlag_ is exchanged to false,
 * so completion, timeout and failure cannot each report it. Received bytes gather in buff_, the
 * owner cuts them, and its answer sizes the next read. Sends pass from outbox_ through draining_
 * to sendQueue_ and go back through ReleaseRequest. Failures after a connect meet in
 * CloseAndReportFirst, which closes before it reports.
 */
#include "framework/network/socket/socket_tcp.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <asio/bind_executor.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "framework/log/log.h"
#include "framework/network/socket/name_resolver.h"
#include "framework/network/socket/protocal.h"
#include "framework/network/socket/shared_byte_buf_pool.h"
#include "framework/network/socket/socket_runtime.h"

namespace CorvaneFramework {

namespace {

constexpr int kWouldBlock = 10035;

// The platform's would-block code as scripts and logs have always seen it; other codes as they are.
int NativeCode(int error) {
  // POSIX lets the two names have different values, so both are tested.
  return (error == EWOULDBLOCK || error == EAGAIN) ? kWouldBlock : error;
}

void SetTimeout(asio::ip::tcp::socket& socket, int option, int milliseconds) {
  // Splits into whole seconds and leftover microseconds: 1500 gives {1, 500000} and 5000 gives {5,
  // 0}.
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv) != 0) {
    // Thrown inside ConnectServer's try, so a refused option ends the attempt as ConnectFail.
    throw std::system_error(errno, std::generic_category(), "setsockopt");
  }
}

void Configure(asio::ip::tcp::socket& socket) {
  SetTimeout(socket, SO_SNDTIMEO, 5000);
  SetTimeout(socket, SO_RCVTIMEO, 5000);
  socket.set_option(asio::ip::tcp::no_delay(true));
  socket.set_option(asio::socket_base::send_buffer_size(4096));
  socket.set_option(asio::socket_base::receive_buffer_size(4096));
}

// Uses the error_code overloads, so a socket that never connected or is closed already raises
// nothing. Closing also aborts pending operations; their handlers still run, with an error.
void CloseQuietly(asio::ip::tcp::socket& socket) {
  std::error_code ignored;
  socket.shutdown(asio::socket_base::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

std::shared_ptr<SocketTcp> SocketTcp::Create(SocketRuntime& runtime, std::string networkName,
                                             std::weak_ptr<SocketTcpOwner> socketClient) {
  // The constructor is private, which rules out make_shared. The shared_ptr has to exist before
  // any shared_from_this call.
  std::shared_ptr<SocketTcp> connection(new SocketTcp(runtime, std::move(networkName), std::move(socketClient)));
  runtime.Register(connection);
  return connection;
}

SocketTcp::SocketTcp(SocketRuntime& runtime, std::string networkName, std::weak_ptr<SocketTcpOwner> socketClient)
    : strand_(asio::make_strand(runtime.Context())),
      networkName_(std::move(networkName)),
      socketClient_(std::move(socketClient)) {
  Log::infoFormat("new tcp socket, networkName:{0}", networkName_);
}

SocketTcp::~SocketTcp() = default;

void SocketTcp::ConnectServer(const std::string& host, int32_t port, bool isIPv6) {
  Log::infoFormat("start connect server host:{0}, port:{1}, isIPv6:{2}", host, port, isIPv6);
  // Ends silently: after a dispose or detach the caller gets no ConnectFail.
  if (disposed_ || detached_) return;
  if (hasSocket_) {
    Log::error("client exists already");
    // The posted CloseNow runs ahead of the StartConnect posted below, because a strand keeps post
    // order. It therefore clears the old socket and not the new one.
    Close();
  }
  if (connectingFlag_) {
    Log::error("client is connecting");
    return;
  }
  std::shared_ptr<Socket> socket;
  try {
    // A port outside the range would be wrapped into another one by the conversion below.
    if (port < 1 || port > 65535) {
      throw std::invalid_argument("port " + std::to_string(port) + " is outside 1..65535");
    }
    const std::vector<asio::ip::address> addresses = NameResolver::Resolve(host);
    if (addresses.empty()) throw std::runtime_error("no address for host '" + host + "'");
    // Of [a, b, c] this takes b, of [a] it takes a. No other address is tried within the attempt.
    const asio::ip::address address = addresses.size() >= 2 ? addresses[1] : addresses[0];
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    socket = std::make_shared<Socket>(*strand_);
    // The address family comes from the resolved endpoint; isIPv6 is only logged.
    socket->open(endpoint.protocol());
    Configure(*socket);
    isConnected_ = false;
    // Set before the post: StartConnect may run at once on the runtime's thread, and would drop
    // the attempt if it still read false.
    connectingFlag_ = true;
    asio::post(*strand_, [self = shared_from_this(), socket, endpoint] { self->StartConnect(socket, endpoint); });
    // Weak, so a waiting engine timer does not keep the connection alive. The detached_ test
    // matters because strand_ is empty after DropSockets.
    std::weak_ptr<SocketTcp> weak = weak_from_this();
    auto timeout = [weak] {
      auto self = weak.lock();
      if (self && !self->detached_) asio::post(*self->strand_, [self] { self->OnConnectTimeout(); });
    };
    auto owner = socketClient_.lock();
    // Without an owner or an engine timer the connection times itself. The timer is created on the
    // strand because fallbackTimer_ is strand state.
    if (!owner || !owner->ScheduleTimeout(static_cast<float>(CONN_TIMEOUT), timeout)) {
      asio::post(*strand_, [self = shared_from_this()] {
        if (self->disposed_) return;
        self->fallbackTimer_.emplace(*self->strand_, std::chrono::seconds(CONN_TIMEOUT));
        self->fallbackTimer_->async_wait([self](const std::error_code& ec) {
          if (!ec) self->OnConnectTimeout();
        });
      });
    }
  } catch (const std::exception& e) {
    Log::error("connect server error", e);
    // Cleared before the report, so an owner that reconnects from the callback is not turned away
    // as still connecting. This report runs on the calling thread, before ConnectServer returns.
    connectingFlag_ = false;
    Report(Protocal::ConnectFail);
    if (socket) CloseQuietly(*socket);
  }
}

void SocketTcp::StartConnect(std::shared_ptr<Socket> socket, asio::ip::tcp::endpoint endpoint) {
  // A dispose that came between the post and this call has already ended the attempt, so the
  // socket is closed without a report.
  if (disposed_ || !connectingFlag_) {
    CloseQuietly(*socket);
    return;
  }
  try {
    // Kept so that OnConnectTimeout or CloseNow can close the socket while the connect is pending.
    connecting_ = socket;
    socket->async_connect(endpoint, asio::bind_executor(*strand_, [self = shared_from_this(), socket](
                                                                      const std::error_code& ec) {
                            self->OnConnected(socket, ec);
                          }));
  } catch (const std::exception& e) {
    connecting_.reset();
    // Whoever flips the flag from true to false owns the outcome; finding it false means the
    // attempt was already settled.
    if (!connectingFlag_.exchange(false)) return;
    Log::error("connect server error", e);
    CloseQuietly(*socket);
    Report(Protocal::ConnectFail);
  }
}

void SocketTcp::OnConnected(const std::shared_ptr<Socket>& socket, const std::error_code& ec) {
  try {
    // A later attempt may have put its own socket here, so only this attempt's is cleared.
    if (connecting_ == socket) connecting_.reset();
    // The timeout, a dispose or a close came first: that attempt is over.
    if (disposed_ || !connectingFlag_.exchange(false)) {
      CloseQuietly(*socket);
      return;
    }
    if (fallbackTimer_) fallbackTimer_->cancel();
    // Thrown after the attempt is claimed, so a refused connect shares the catch below with
    // failures of the later steps.
    if (ec) throw std::system_error(ec);
    socket_ = socket;
    nativeHandle_ = socket_->native_handle();
    hasSocket_ = true;
    wasConnected_ = true;
    Log::info("connect server succ");
    // Set after hasSocket_, since SendMessage needs both to be true.
    isConnected_ = true;
    // Comes before the first read is started, so the owner hears of the connect before it gets any
    // data.
    Report(Protocal::Connect);
    buff_ = AllocateSharedByteBuf();
    StartReceive();
  } catch (const std::exception& e) {
    Log::error("connect error", e);
    // Once the socket was adopted, the full close must also reset the mirrors and buffer; before
    // that, only the raw socket needs closing.
    if (socket_ == socket) {
      CloseNow();
    } else {
      CloseQuietly(*socket);
    }
    Report(Protocal::ConnectFail);
  }
}

void SocketTcp::OnConnectTimeout() {
  if (disposed_ || !connectingFlag_.exchange(false)) return;
  if (connecting_) {
    // Aborts the pending connect. Its completion still reaches OnConnected, which finds the flag
    // false and reports nothing.
    CloseQuietly(*connecting_);
    connecting_.reset();
  }
  Log::error("connect server timeout");
  Report(Protocal::ConnectFail);
}

void SocketTcp::StartReceive() {
  if (!socket_ || !isConnected_) return;
  try {
    if (buff_->WritableBytes() < nextBuffSize_) buff_->EnsureWritable(nextBuffSize_);
    // Taken after EnsureWritable, in case growing the buffer moves its storage.
    uint8_t* at = buff_->Data()->data() + buff_->WriterIndex;
    // Completes with whatever has arrived: a request for 4096 bytes may bring 100, so a frame can
    // span several reads.
    socket_->async_read_some(asio::buffer(at, static_cast<std::size_t>(nextBuffSize_)),
                             asio::bind_executor(*strand_, [self = shared_from_this()](const std::error_code& ec,
                                                                                       std::size_t bytes) {
                               self->OnReceived(ec, bytes);
                             }));
  } catch (const std::exception& e) {
    FailWithError(Protocal::Exception, std::string("read data error: ") + e.what());
  }
}

void SocketTcp::OnReceived(const std::error_code& ec, std::size_t bytes) {
  // Closed locally (or disposed) meanwhile: nothing to report, and the buffer may be gone.
  if (!socket_ || !isConnected_ || disposed_) return;
  try {
    if (ec == asio::error::eof || (!ec && bytes == 0)) {
      FailWithText(Protocal::Disconnect, "bytesRead < 1");
      return;
    }
    if (ec) {
      Log::error("read data error", std::system_error(ec));
      FailWithError(Protocal::Exception, ec.message());
      return;
    }
    // Advanced before the owner is called, so that it sees the new bytes: at index 100, a read of
    // 40 moves it to 140.
    buff_->WriterIndex += static_cast<int32_t>(bytes);
    auto owner = socketClient_.lock();
    if (!owner) {
      // Nobody is left to decode or to hear a report, so the connection just closes.
      CloseNow();
      return;
    }
    std::string error;
    std::optional<int32_t> next = owner->OnConnectionData(this, *buff_, error);
    if (!next) {
      Log::error("read data error", std::runtime_error(error));
      FailWithError(Protocal::Exception, error);
      return;
    }
    // Must be above 0: a read into an empty buffer completes at once with 0 bytes, which
    // OnReceived takes for a disconnect.
    nextBuffSize_ = *next;
    bufferCapacity_ = buff_->Capacity();
    bufferReader_ = buff_->ReaderIndex;
    bufferWriter_ = buff_->WriterIndex;
  } catch (const std::exception& e) {
    Log::error("read data error", e);
    FailWithError(Protocal::Exception, e.what());
    return;
  }
  StartReceive();
}

bool SocketTcp::SendMessage(const ClusterRequestPtr& request) {
  if (!request || disposed_ || detached_ || !hasSocket_ || !isConnected_) return false;
  bool post = false;
  {
    std::lock_guard lock(outboxLock_);
    outbox_.push_back(request);
    // Only the send that finds the flag false posts. Of three sends before the drain runs, the
    // first posts and the other two just join the batch.
    post = !std::exchange(drainPosted_, true);
  }
  if (post) asio::post(*strand_, [self = shared_from_this()] { self->DrainOutbox(); });
  return true;
}

void SocketTcp::DrainOutbox() {
  {
    std::lock_guard lock(outboxLock_);
    // Swapping keeps the lock short and hands outbox_ the emptied vector with its capacity. The
    // flag is cleared under the same lock, so a send arriving after the swap posts a new drain.
    draining_.swap(outbox_);
    drainPosted_ = false;
  }
  try {
    for (ClusterRequestPtr& request : draining_) {
      // The move leaves a null entry, which is how the loop below tells requests already handed on
      // from those a failure left behind.
      if (request) QueueSend(std::move(request));
    }
  } catch (const std::exception& e) {
    Log::error("write data error", e);
    FailWithError(Protocal::Exception, e.what());
  }
  // What a failure left behind goes back too.
  for (ClusterRequestPtr& request : draining_) {
    if (request) ReleaseRequest(std::move(request));
  }
  draining_.clear();
}

void SocketTcp::QueueSend(ClusterRequestPtr request) {
  // The connection may have closed after SendMessage returned true, so the request goes back
  // through the owner instead.
  if (!socket_ || !isConnected_) {
    Log::debugFormat("write message error, requestId:{0}, command:{1}", request->GetRequestId(),
                     request->GetCommand());
    ReleaseRequest(std::move(request));
    return;
  }
  sendQueue_.push_back(std::move(request));
  // With a write in flight the request just waits; FinishWrite starts the next write.
  if (writing_ == 0) WriteNext();
}

void SocketTcp::WriteNext() {
  constexpr std::size_t kMostPerWrite = 64;
  gather_.clear();
  // With 100 requests queued, the first write carries 64 and the next one 36.
  for (std::size_t i = 0; i < sendQueue_.size() && i < kMostPerWrite; ++i) {
    const auto frame = sendQueue_[i]->Frame();
    // The buffers only point at the frames, so the requests must stay in sendQueue_ until the
    // write completes.
    gather_.emplace_back(frame.data(), frame.size());
  }
  writing_ = gather_.size();
  asio::async_write(*socket_, gather_,
                    asio::bind_executor(*strand_, [self = shared_from_this()](const std::error_code& ec,
                                                                             std::size_t /*bytes*/) {
                      self->OnWritten(ec);
                    }));
}

void SocketTcp::OnWritten(const std::error_code& ec) {
  try {
    // Caught here because an exception leaving a handler would escape from the io_context's run
    // loop.
    FinishWrite(ec);
  } catch (const std::exception& e) {
    Log::error("write data error", e);
    FailWithError(Protocal::Exception, e.what());
  }
}

void SocketTcp::FinishWrite(const std::error_code& ec) {
  const std::size_t count = std::min(writing_, sendQueue_.size());
  // Zeroed before any failure handling: CloseNow keeps the first writing_ requests, and here those
  // are about to be released.
  writing_ = 0;
  // An abort caused by a local close finds socket_ empty and does not count as a failure.
  const bool failed = ec && socket_ && isConnected_ && !disposed_;
  for (std::size_t i = 0; i < count; ++i) {
    ClusterRequestPtr done = std::move(sendQueue_.front());
    sendQueue_.pop_front();
    ReleaseRequest(std::move(done));
  }
  if (failed) {
    Log::error("write data error", std::system_error(ec));
    FailWithError(Protocal::Exception, ec.message());
    return;
  }
  if (!sendQueue_.empty() && socket_ && isConnected_) WriteNext();
}

int32_t SocketTcp::CheckSocketState(const std::string& networkName) {
  Log::infoFormat("check socket state, networkName:{0}", networkName);
  if (!hasSocket_ && !wasConnected_) return Protocal::CONN_NoTcpClient;
  // Read once, so the test and the poll use the same descriptor even if CloseNow stores -1 in
  // between.
  const int fd = nativeHandle_.load();
  if (!isConnected_ || fd < 0 || networkName != networkName_) return Protocal::CONN_NotConnected;
  pollfd probe{fd, POLLOUT, 0};
  // A timeout of 0 makes this a probe that returns at once.
  const int ready = ::poll(&probe, 1, 0);
  if (ready < 0) {
    const int code = NativeCode(errno);
    Log::warnFormat("check socket error, errorCode:{0}", code);
    return code == kWouldBlock ? Protocal::CONN_OK : Protocal::CONN_NotConnected;
  }
  // poll sets POLLERR and POLLHUP without being asked. A result of 0, as with a full send buffer,
  // counts as not connected.
  const bool writable = ready > 0 && (probe.revents & POLLOUT) && !(probe.revents & (POLLERR | POLLHUP));
  return writable && isConnected_ ? Protocal::CONN_OK : Protocal::CONN_NotConnected;
}

void SocketTcp::Close() {
  // Takes effect at once, so SendMessage refuses new requests before the posted CloseNow runs.
  isConnected_ = false;
  if (detached_) return;
  asio::post(*strand_, [self = shared_from_this()] { self->CloseNow(); });
}

void SocketTcp::Dispose() {
  Log::info("destory connect");
  // Set before Close, so that CloseNow also ends a pending connect and Report stays silent.
  disposed_ = true;
  connectingFlag_ = false;
  hasSocket_ = false;
  Close();
}

void SocketTcp::Shutdown() {
  disposed_ = true;
  Close();
}

void SocketTcp::DropSockets() {
  // Comes first, since Close and the engine timeout test it before they use strand_.
  detached_ = true;
  disposed_ = true;
  hasSocket_ = false;
  {
    std::lock_guard lock(outboxLock_);
    outbox_.clear();
  }
  socket_.reset();
  connecting_.reset();
  fallbackTimer_.reset();
  sendQueue_.clear();
  buff_.reset();
  // Last: the strand belongs to the context that is about to go.
  strand_.reset();
}

// May run more than once: a later call finds the socket and buffer empty and skips them.
void SocketTcp::CloseNow() {
  Log::info("close connect");
  isConnected_ = false;
  hasSocket_ = false;
  // Reset before the close, as the system may give the number to another descriptor afterwards.
  nativeHandle_ = -1;
  if (socket_) CloseQuietly(*socket_);
  socket_.reset();
  // A plain close leaves a pending attempt alone, because ConnectServer closes the old socket
  // while it starts a new one.
  if (disposed_) {
    connectingFlag_ = false;
    if (connecting_) CloseQuietly(*connecting_);
    connecting_.reset();
    if (fallbackTimer_) fallbackTimer_->cancel();
  }
  if (buff_) {
    buff_->Release();
    buff_.reset();
  }
  // The write in flight comes back through its completion (aborted); the ones behind it come back now.
  const std::size_t keep = writing_;
  // With 70 queued and 64 in flight, six are taken off the back, newest first; the 64 in front
  // stay because the write still reads their frames.
  while (sendQueue_.size() > keep) {
    ClusterRequestPtr request = std::move(sendQueue_.back());
    sendQueue_.pop_back();
    ReleaseRequest(std::move(request));
  }
}

bool SocketTcp::CloseAndReportFirst(int32_t code) {
  const bool first = !reported_;
  reported_ = true;
  // Closing first means that the owner already sees IsConnected as false, and has the waiting
  // requests back, when the report arrives.
  CloseNow();
  if (first) Report(code);
  return first;
}

void SocketTcp::FailWithError(int32_t code, const std::string& error) {
  if (CloseAndReportFirst(code)) {
    Log::errorFormat("disconnect server, protocal:{0}", std::runtime_error(error), code);
  }
}

void SocketTcp::FailWithText(int32_t code, const std::string& text) {
  if (CloseAndReportFirst(code)) {
    Log::errorFormat("disconnect server, protocal:{0}, msg:{1}", code, text);
  }
}

void SocketTcp::Report(int32_t code) {
  if (disposed_) return;
  if (auto owner = socketClient_.lock()) owner->OnConnectionEvent(this, code);
}

void SocketTcp::ReleaseRequest(ClusterRequestPtr request) {
  if (auto owner = socketClient_.lock()) {
    owner->OnRequestDone(this, std::move(request));
  } else {
    // With no owner to take it back, the request is reset here.
    request->Reset();
  }
}

}  // namespace CorvaneFramework
