#include "framework/network/socket/socket_runtime.h"

#include <asio/post.hpp>

#include "framework/log/log.h"
#include "framework/network/socket/socket_tcp.h"

namespace CorvaneFramework {

SocketRuntime::SocketRuntime() : work_(asio::make_work_guard(context_)) {
  worker_ = std::thread([this] {
    // A handler that still throws must not end the runtime for every other connection.
    for (;;) {
      try {
        context_.run();
        return;
      } catch (const std::exception& e) {
        Log::error("socket runtime handler failed", e);
      } catch (...) {
        Log::error("socket runtime handler failed");
      }
    }
  });
}

SocketRuntime::~SocketRuntime() {
  Stop();
}

void SocketRuntime::Register(const std::shared_ptr<SocketTcp>& connection) {
  std::lock_guard lock(mutex_);
  std::erase_if(connections_, [](const std::weak_ptr<SocketTcp>& c) { return c.expired(); });
  connections_.push_back(connection);
}

void SocketRuntime::Stop() {
  if (stopped_) return;
  stopped_ = true;
  std::vector<std::shared_ptr<SocketTcp>> open;
  {
    std::lock_guard lock(mutex_);
    for (auto& weak : connections_) {
      if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    connections_.clear();
  }
  // Queued behind the closes, so every close runs; completions still queued after it are dropped with
  // the context, which releases the connections they hold.
  for (auto& c : open) c->Shutdown();
  asio::post(context_, [this] { context_.stop(); });
  work_.reset();
  if (worker_.joinable()) worker_.join();
  // The thread is gone: what the closes did not reach is released here, before the context goes.
  for (auto& c : open) c->DropSockets();
}

}  // namespace CorvaneFramework
